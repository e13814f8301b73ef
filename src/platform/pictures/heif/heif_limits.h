#pragma once

#include <cstdint>

#include "platform/picture_limits.h"

namespace vistrama {

// What libheif holds at once, a pixel of the picture: the decoded planes (4:4:4 at most,
// two bytes a sample past 8 bits, alpha as a fourth plane), the codec's own frame of the
// same size, and the 8-bit interleaved colour it converts them to.
inline constexpr std::int64_t kHeifPlaneBytesPerPixel = 4;
inline constexpr std::int64_t kHeifColourBytesPerPixel = 4;

// The largest frame a codec may allocate. The loader lets through no picture whose frame
// is larger (8 bits, planes twice and the colour within the whole-picture budget), so a
// stream that claims more than its container says is refused before its frame exists.
inline constexpr std::int64_t kMostCodecFramePixels =
    kMostWholePictureBytes / (2 * kHeifPlaneBytesPerPixel + kHeifColourBytesPerPixel);

}  // namespace vistrama
