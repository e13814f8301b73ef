#include "platform/pictures/file.h"

#include <unistd.h>

#include "platform/posix/regular_file.h"
#include "runtime/failure.h"

namespace vistrama {

std::unique_ptr<QFile> OpenPictureFile(const std::string& hostPath) {
  const int fd = OpenRegularFileDescriptor(hostPath);
  auto file = std::make_unique<QFile>();
  if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    Raise(FailureNumber::PathFileAccessError);
  }
  return file;
}

}  // namespace vistrama
