#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace vistrama::testing {

// A folder on a RAM disk (tmpfs or ramfs) that this process may write to, found in the
// mount table, or nothing. /dev/shm is one on most systems, but not in every container
// or chroot, so the tests that need a RAM disk ask here and skip without one.
inline std::optional<std::filesystem::path> WritableRamDisk() {
  std::ifstream mounts("/proc/self/mountinfo");
  std::string line;
  while (std::getline(mounts, line)) {
    // ID parent major:minor root mount-point options [optional fields] - type source ...
    std::istringstream fields(line);
    std::string id, parent, device, root, mountPoint, field;
    fields >> id >> parent >> device >> root >> mountPoint;
    while (fields >> field && field != "-") {
    }
    std::string type;
    fields >> type;
    if ((type == "tmpfs" || type == "ramfs") && mountPoint.find('\\') == std::string::npos &&
        access(mountPoint.c_str(), W_OK) == 0 && std::filesystem::is_directory(mountPoint)) {
      return std::filesystem::path(mountPoint);
    }
  }
  return std::nullopt;
}

}  // namespace vistrama::testing
