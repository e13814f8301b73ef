#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace vistrama {

// The colour profile that the desktop publishes for the display (X11: the root window's
// _ICC_PROFILE), which pictures are converted to instead of sRGB. Empty for none. Set by
// the window system when it starts; a profile that cannot be used (not RGB, damaged, over
// kMostColourProfileBytes) leaves pictures in sRGB.
void SetDisplayProfile(std::vector<std::uint8_t> icc);

struct DisplayProfile {
  std::shared_ptr<const std::vector<std::uint8_t>> icc;
  // Grows with every SetDisplayProfile, so that conversions made for another display are
  // not taken.
  std::uint64_t generation = 0;
};
DisplayProfile CurrentDisplayProfile();

}  // namespace vistrama
