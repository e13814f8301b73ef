#pragma once

#include <cstdint>

namespace vistrama {

// The 16-bit truth value of the show's settings: true is -1, false is 0, and any
// non-zero value counts as true.
using Truth = std::int16_t;
inline constexpr Truth kTrue = -1;
inline constexpr Truth kFalse = 0;

constexpr Truth ToTruth(bool value) {
  return value ? kTrue : kFalse;
}
constexpr bool IsTrue(Truth value) {
  return value != 0;
}

}  // namespace vistrama
