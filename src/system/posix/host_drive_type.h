#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vistrama {

// A line of /proc/self/mountinfo, as far as the drive type needs it.
struct MountEntry {
  std::string mountPoint;
  std::string fileSystem;
  unsigned major = 0;
  unsigned minor = 0;
};

// The mount that holds the absolute, canonical `path`: the one with the longest mount
// point above it, the last one listed when a folder is mounted over.
std::optional<MountEntry> MountHolding(std::string_view mountInfo, std::string_view path);

// The Windows drive type of a file system: RAM (tmpfs, ramfs), remote (nfs, cifs, smb,
// sshfs), optical (iso9660, udf), removable, or fixed.
std::int32_t DriveTypeOf(std::string_view fileSystem, bool removableDevice);

// The drive type of the file system that holds the host folder `path`;
// DRIVE_NO_ROOT_DIR when there is no such folder.
std::int32_t HostDriveType(const std::string& path);

}  // namespace vistrama
