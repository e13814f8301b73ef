#pragma once

#include <algorithm>
#include <cmath>

namespace vistrama {

// Twips become whole pixels only when a window is placed or drawn: half up, within a
// range that every window call takes.
inline int WholePixels(double pixels) {
  constexpr double kLargest = 1 << 24;
  return static_cast<int>(std::floor(std::clamp(pixels, -kLargest, kLargest) + 0.5));
}

}  // namespace vistrama
