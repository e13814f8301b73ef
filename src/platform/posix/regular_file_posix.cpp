#include "platform/posix/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/errno_failures.h"
#include "platform/regular_file.h"
#include "runtime/failure.h"

namespace vistrama {

int OpenRegularFileDescriptor(const std::string& hostPath) {
  // Without O_NONBLOCK, opening a named pipe would wait for a writer before the type of
  // the file could be looked at.
  const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) Raise(OpenFailure(errno, hostPath));
  struct stat status {};
  // Reads of a regular file then behave as usual, also on file systems that honour the
  // flag for them (some network file systems).
  const int flags = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) ? fcntl(fd, F_GETFL) : -1;
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    Raise(FailureNumber::PathFileAccessError);
  }
  return fd;
}

namespace {

class RegularFile final : public ByteSource {
 public:
  explicit RegularFile(const std::string& hostPath) : fd_(OpenRegularFileDescriptor(hostPath)) {}
  ~RegularFile() override { close(fd_); }
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  std::size_t Read(char* buffer, std::size_t size) override {
    for (;;) {
      const ssize_t count = read(fd_, buffer, size);
      if (count >= 0) return static_cast<std::size_t>(count);
      if (errno != EINTR) Raise(FailureNumber::PathFileAccessError);
    }
  }

  void Rewind() override {
    if (lseek(fd_, 0, SEEK_SET) != 0) Raise(FailureNumber::PathFileAccessError);
  }

 private:
  const int fd_;
};

}  // namespace

std::unique_ptr<ByteSource> OpenRegularFile(const std::string& hostPath) {
  return std::make_unique<RegularFile>(hostPath);
}

}  // namespace vistrama
