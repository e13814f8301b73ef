#pragma once

#include <cstdint>

namespace vistrama {

// The machine's physical memory in bytes, as the system reports it; 0 where it does not.
std::int64_t PhysicalMemoryBytes();

}  // namespace vistrama
