#include <unistd.h>

#include <cstdint>
#include <limits>

#include "platform/physical_memory.h"

namespace vistrama {

std::int64_t PhysicalMemoryBytes() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageBytes = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageBytes <= 0) return 0;
  if (pages > std::numeric_limits<std::int64_t>::max() / pageBytes) {
    return std::numeric_limits<std::int64_t>::max();
  }
  return std::int64_t{pages} * pageBytes;
}

}  // namespace vistrama
