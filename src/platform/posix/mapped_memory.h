#pragma once

#include <cstddef>

namespace vistrama {

// Memory of `bytes` whose pages are all there from the start, taken in one call rather
// than one page fault each; null when there is none. Given back with GiveMappedMemory.
void* TakeMappedMemory(std::size_t bytes);
void GiveMappedMemory(void* data, std::size_t bytes);

}  // namespace vistrama
