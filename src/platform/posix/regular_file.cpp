#include "platform/posix/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "runtime/failure.h"

namespace vistrama {
namespace {

bool FolderOfExists(const std::string& hostPath) {
  std::filesystem::path folder = std::filesystem::path(hostPath).parent_path();
  if (folder.empty()) folder = ".";
  std::error_code error;
  return std::filesystem::is_directory(folder, error);
}

FailureNumber OpenFailure(int error, const std::string& hostPath) {
  switch (error) {
    case ENOENT:
      return FolderOfExists(hostPath) ? FailureNumber::FileNotFound : FailureNumber::PathNotFound;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return FailureNumber::PathNotFound;
    case EACCES:
    case EPERM:
      return FailureNumber::PermissionDenied;
    case ENOMEM:
      return FailureNumber::OutOfMemory;
    default:
      return FailureNumber::PathFileAccessError;
  }
}

}  // namespace

int OpenRegularFile(const std::string& hostPath) {
  // Non-blocking, so that a named pipe cannot hold the show up; a plain file reads the same.
  const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) Raise(OpenFailure(errno, hostPath));
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    Raise(FailureNumber::PathFileAccessError);
  }
  return fd;
}

}  // namespace vistrama
