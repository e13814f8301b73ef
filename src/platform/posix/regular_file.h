#pragma once

#include <string>

namespace vistrama {

// Opens the file at a host path for reading and gives its descriptor, which the caller
// closes. Only a regular file opens: a folder, a device, a named pipe or a socket is
// refused with Path/File access error, and nothing waits on a pipe that no one writes or
// a device that never ends. A file that will not open raises the failure that fits
// (errno_failures.h). OpenRegularFile (platform/regular_file.h) reads through it.
int OpenRegularFileDescriptor(const std::string& hostPath);

}  // namespace vistrama
