#pragma once

#include <string>

namespace vistrama {

// Opens the plain file at a host path for reading, without blocking, and gives its
// descriptor, which the caller closes. Raises File not found for a missing file in an
// existing folder, Path not found when a folder on the way is missing or is no folder,
// or the path cannot be followed (a loop of symbolic links, a name too long), Permission
// denied, and Path/File access error for a folder or anything else that is not a plain
// file.
int OpenRegularFile(const std::string& hostPath);

}  // namespace vistrama
