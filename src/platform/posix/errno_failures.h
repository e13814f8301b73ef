#pragma once

#include <string>

#include "runtime/failure.h"

namespace vistrama {

// The failure for a file at `hostPath` that open() refused with the error number `error`,
// the same for index files and pictures:
// - File not found when the file is missing from a folder that exists;
// - Path not found when a folder on the way is missing, is no folder, or the path cannot
//   be followed (a loop of symbolic links);
// - Bad file name or number when the name itself cannot be a file's (too long, or refused
//   by the file system);
// - Permission denied, Out of memory, and Path/File access error for anything else
//   (a socket, a device without its driver, too many open files).
FailureNumber OpenFailure(int error, const std::string& hostPath);

}  // namespace vistrama
