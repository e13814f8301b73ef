#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vistrama {

// What tells one file from another, and one version of a file from the next: its volume
// and its number there, its size and the time it was last written (POSIX: device, inode,
// size, modification time; Windows: volume serial number, file index, size, last write
// time). A file replaced, truncated or written again gets another identity.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  std::uint64_t size = 0;
  std::int64_t written = 0;

  bool operator==(const FileIdentity&) const = default;
};

// The identity of the file open on `handle` (POSIX: a file descriptor; Windows: a
// HANDLE); none when the system cannot tell it.
std::optional<FileIdentity> FileIdentityOfHandle(std::intptr_t handle);

// The identity of the file at `hostPath` now; none when there is no file there or the
// system cannot tell it.
std::optional<FileIdentity> FileIdentityOfPath(const std::string& hostPath);

}  // namespace vistrama
