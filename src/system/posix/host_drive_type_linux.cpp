#include "system/posix/host_drive_type.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <vector>

#include "system/mdl_api.h"
#include "system/posix/whole_files.h"

namespace vistrama {
namespace {

constexpr std::array<std::string_view, 2> kRamFileSystems = {"tmpfs", "ramfs"};
constexpr std::array<std::string_view, 8> kRemoteFileSystems = {
    "nfs", "nfs4", "cifs", "smb", "smb3", "smbfs", "sshfs", "fuse.sshfs"};
constexpr std::array<std::string_view, 2> kOpticalFileSystems = {"iso9660", "udf"};

template <std::size_t N>
bool IsOneOf(std::string_view name, const std::array<std::string_view, N>& names) {
  return std::ranges::find(names, name) != names.end();
}

// Mount points in mountinfo write blanks, tabs, newlines and backslashes as \ooo.
std::string DecodeOctalEscapes(std::string_view field) {
  std::string decoded;
  for (std::size_t i = 0; i < field.size(); ++i) {
    const bool escape = field[i] == '\\' && i + 3 < field.size() &&
                        std::all_of(field.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                    field.begin() + static_cast<std::ptrdiff_t>(i) + 4,
                                    [](char c) { return c >= '0' && c <= '7'; });
    if (!escape) {
      decoded += field[i];
      continue;
    }
    decoded += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                 (field[i + 3] - '0'));
    i += 3;
  }
  return decoded;
}

// id parent major:minor root mount-point options [optional fields] - type source options
std::optional<MountEntry> ParseMountLine(const std::string& line) {
  std::istringstream words(line);
  std::vector<std::string> fields;
  for (std::string word; words >> word;) fields.push_back(word);
  const auto separator = std::ranges::find(fields, "-");
  if (fields.size() < 6 || separator == fields.end() || separator + 1 == fields.end()) {
    return std::nullopt;
  }
  MountEntry entry{DecodeOctalEscapes(fields[4]), *(separator + 1)};
  const std::size_t colon = fields[2].find(':');
  if (colon != std::string::npos) {
    entry.major = static_cast<unsigned>(std::strtoul(fields[2].c_str(), nullptr, 10));
    entry.minor = static_cast<unsigned>(std::strtoul(fields[2].c_str() + colon + 1, nullptr, 10));
  }
  return entry;
}

bool IsUnder(std::string_view path, std::string_view folder) {
  if (folder == "/") return true;
  return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

bool IsRemovableDevice(unsigned major, unsigned minor) {
  if (major == 0) return false;
  const std::string device =
      "/sys/dev/block/" + std::to_string(major) + ":" + std::to_string(minor);
  // A partition has no flag of its own; its disk, one folder up, has it.
  for (const char* flag : {"/removable", "/../removable"}) {
    if (const auto content = ReadWholeFile(device + flag)) return content->starts_with("1");
  }
  return false;
}

}  // namespace

std::optional<MountEntry> MountHolding(std::string_view mountInfo, std::string_view path) {
  std::optional<MountEntry> holding;
  std::istringstream lines{std::string(mountInfo)};
  for (std::string line; std::getline(lines, line);) {
    const auto entry = ParseMountLine(line);
    if (!entry || !IsUnder(path, entry->mountPoint)) continue;
    if (!holding || entry->mountPoint.size() >= holding->mountPoint.size()) holding = entry;
  }
  return holding;
}

std::int32_t DriveTypeOf(std::string_view fileSystem, bool removableDevice) {
  if (IsOneOf(fileSystem, kRamFileSystems)) return mdlAPI::DRIVE_RAMDISK;
  if (IsOneOf(fileSystem, kRemoteFileSystems)) return mdlAPI::DRIVE_REMOTE;
  if (IsOneOf(fileSystem, kOpticalFileSystems)) return mdlAPI::DRIVE_CDROM;
  return removableDevice ? mdlAPI::DRIVE_REMOVABLE : mdlAPI::DRIVE_FIXED;
}

std::int32_t HostDriveType(const std::string& path) {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::canonical(path, error);
  if (error || !std::filesystem::is_directory(folder, error)) return mdlAPI::DRIVE_NO_ROOT_DIR;
  const auto mountInfo = ReadWholeFile("/proc/self/mountinfo");
  const auto mount = mountInfo ? MountHolding(*mountInfo, folder.string()) : std::nullopt;
  if (!mount) return mdlAPI::DRIVE_FIXED;
  return DriveTypeOf(mount->fileSystem, IsRemovableDevice(mount->major, mount->minor));
}

}  // namespace vistrama
