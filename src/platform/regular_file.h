#pragma once

#include <memory>
#include <string>

#include "platform/byte_source.h"

namespace vistrama {

// Opens the file at a host path for reading from its start. Only a regular file opens:
// a folder, a device, a named pipe or a socket is refused with Path/File access error,
// and nothing waits on a pipe that no one writes or a device that never ends. A file
// that will not open raises the failure that fits (File not found, Path not found,
// Permission denied, Bad file name or number).
std::unique_ptr<ByteSource> OpenRegularFile(const std::string& hostPath);

}  // namespace vistrama
