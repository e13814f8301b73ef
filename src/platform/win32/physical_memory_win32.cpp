#include <windows.h>

#include <cstdint>
#include <limits>

#include "platform/physical_memory.h"

namespace vistrama {

std::int64_t PhysicalMemoryBytes() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) return 0;
  constexpr auto kMost = static_cast<DWORDLONG>(std::numeric_limits<std::int64_t>::max());
  return static_cast<std::int64_t>(status.ullTotalPhys < kMost ? status.ullTotalPhys : kMost);
}

}  // namespace vistrama
