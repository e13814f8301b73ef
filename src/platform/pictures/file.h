#pragma once

#include <QFile>
#include <memory>
#include <string>

namespace vistrama {

// Opens the picture file at a host path for reading. Raises File not found for a missing
// file in an existing folder, Path not found when a folder on the way is missing or is
// no folder, or the path cannot be followed (a loop of symbolic links, a name too long),
// Permission denied, and Path/File access error for a folder or anything else that is
// not a plain file.
std::unique_ptr<QFile> OpenPictureFile(const std::string& hostPath);

}  // namespace vistrama
