#include "platform/posix/errno_failures.h"

#include <sys/stat.h>

#include <cerrno>

namespace vistrama {
namespace {

bool FolderOfExists(const std::string& hostPath) {
  const std::size_t slash = hostPath.rfind('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : hostPath.substr(0, slash);
  struct stat status {};
  return stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

FailureNumber OpenFailure(int error, const std::string& hostPath) {
  switch (error) {
    case ENOENT:
      return FolderOfExists(hostPath) ? FailureNumber::FileNotFound : FailureNumber::PathNotFound;
    case ENOTDIR:
    case ELOOP:
      return FailureNumber::PathNotFound;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
      return FailureNumber::BadFileNameOrNumber;
    case EACCES:
    case EPERM:
      return FailureNumber::PermissionDenied;
    case ENOMEM:
      return FailureNumber::OutOfMemory;
    default:
      return FailureNumber::PathFileAccessError;
  }
}

}  // namespace vistrama
