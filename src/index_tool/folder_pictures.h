#pragma once

#include <functional>
#include <string>
#include <vector>

#include "index_tool/picture_metadata.h"

namespace vistrama::index_tool {

enum class PictureOrder { TimeTaken, Name };

// A picture file and the caption that its metadata gives it, else its name without
// extension.
struct FolderPicture {
  std::string name;      // the file name within its folder
  std::string hostPath;  // the folder's path and the name
  std::string caption;
};

using Warning = std::function<void(const std::string&)>;
using MetadataReader = std::function<PictureMetadata(const std::string& path)>;

// How a folder is looked through.
struct FolderScan {
  PictureOrder order = PictureOrder::TimeTaken;
  bool keepUnreadable = false;  // also list empty files and files that hold no picture
  MetadataReader readMetadata = &ReadPictureMetadata;
};

// The picture files directly in `folder` (by their extension, any letter case), by the
// time they were taken (EXIF DateTimeOriginal, else the file's modification time, both
// in local time) or by name; equal times go by name. Empty files and files that hold no
// picture the show reads are left out, each with a warning, unless kept. A caption is
// cleaned and bounded as CleanCaption does, with a warning when that changes it. Raises
// std::runtime_error naming the folder when it cannot be read.
std::vector<FolderPicture> FolderPictures(const std::string& folder, const FolderScan& scan,
                                          const Warning& warn);

}  // namespace vistrama::index_tool
