#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace vistrama {

// The size of the pictures an HEVC sequence parameter set announces, as coded (before its
// conformance window).
struct HevcCodedSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Reads the coded size from one sequence parameter set unit (its two-byte header first,
// the emulation prevention bytes still in); nothing for another kind of unit or one it
// cannot read.
std::optional<HevcCodedSize> HevcSpsCodedSize(const std::uint8_t* unit, std::size_t size);

}  // namespace vistrama
