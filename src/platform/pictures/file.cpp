#include "platform/pictures/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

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

// Closes the descriptor unless it was handed on.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<QFile> OpenPictureFile(const std::string& hostPath) {
  // Non-blocking, so that a named pipe cannot hold the show up; a plain file reads the same.
  Descriptor fd(::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.Get() < 0) Raise(OpenFailure(errno, hostPath));
  struct stat status {};
  if (::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    Raise(FailureNumber::PathFileAccessError);
  }
  auto file = std::make_unique<QFile>();
  if (!file->open(fd.Get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    Raise(FailureNumber::PathFileAccessError);
  }
  fd.Release();
  return file;
}

}  // namespace vistrama
