#include <sys/stat.h>

#include "platform/file_identity.h"

namespace vistrama {
namespace {

FileIdentity IdentityOf(const struct stat& status) {
  return {
      static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
      static_cast<std::uint64_t>(status.st_size),
      static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

}  // namespace

std::optional<FileIdentity> FileIdentityOfHandle(std::intptr_t handle) {
  struct stat status {};
  if (fstat(static_cast<int>(handle), &status) != 0) return std::nullopt;
  return IdentityOf(status);
}

std::optional<FileIdentity> FileIdentityOfPath(const std::string& hostPath) {
  struct stat status {};
  if (stat(hostPath.c_str(), &status) != 0) return std::nullopt;
  return IdentityOf(status);
}

}  // namespace vistrama
