#pragma once

#include <QFile>
#include <memory>
#include <string>

namespace vistrama {

// Opens the picture file at a host path for reading. Only a regular file opens; the
// failures are those of opening an index file (platform/posix/errno_failures.h), a name
// too long among them giving Bad file name or number.
std::unique_ptr<QFile> OpenPictureFile(const std::string& hostPath);

}  // namespace vistrama
