#pragma once

#include <string>
#include <vector>

namespace vistrama::index_tool {

enum class PictureOrder { TimeTaken, Name };

// A picture file and the caption that its metadata gives it, else its name without
// extension.
struct FolderPicture {
  std::string name;      // the file name within its folder
  std::string hostPath;  // the folder's path and the name
  std::string caption;
};

// The picture files directly in `folder` (by their extension, any letter case), by the
// time they were taken (EXIF DateTimeOriginal, else the file's modification time, both
// in local time) or by name; equal times go by name. Raises std::runtime_error naming
// the folder when it cannot be read.
std::vector<FolderPicture> FolderPictures(const std::string& folder, PictureOrder order);

}  // namespace vistrama::index_tool
