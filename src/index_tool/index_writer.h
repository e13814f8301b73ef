#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "index_tool/folder_pictures.h"

namespace vistrama::index_tool {

// A failure that names the file or folder it comes from.
struct IndexToolError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The five settings of the header; the defaults are the sample show's.
struct IndexSettings {
  bool autoShow = true;
  std::string interval = "4";  // seconds, a decimal number
  bool loop = true;
  std::string loopCount = "1";
  std::string drivePrefix;  // empty: the drive of the program's folder
};

// A folder of pictures and the directory record that names it.
struct IndexFolder {
  std::string hostFolder;  // "/home/ann/Photos/Garden"
  std::string record;      // "\Photos\Garden"
  std::vector<FolderPicture> pictures;
};

// The directory record under which the show, with `drivePrefix` in the header, finds
// the host folder `folder`: the folder's path below the folder that the prefix stands
// for (an empty prefix: drive C:), with backslashes. Raises IndexToolError for a folder
// outside it.
std::string DirectoryRecord(const std::string& folder, const std::string& drivePrefix);

// Turns a field's UTF-8 text into the file's encoding; raises IndexToolError naming the
// character it cannot write.
using FieldEncoder = std::function<std::string(std::string_view utf8)>;

// The index file: the header, then for each folder its record and its pictures, with
// CR LF line ends. A caption whose double quotes cannot be written is written with
// typographic quotes and reported to `warn`; a picture whose file name no field can hold
// is left out and reported to `warn`. A name that UnwritableName refuses, a folder path
// that no field can hold, or a text that the encoder refuses raises IndexToolError
// naming the file or folder.
std::string IndexText(const IndexSettings& settings, const std::vector<IndexFolder>& folders,
                      const FieldEncoder& encode,
                      const std::function<void(const std::string&)>& warn);

}  // namespace vistrama::index_tool
