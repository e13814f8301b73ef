#pragma once

#include <cstdint>

#include "platform/picture_limits.h"

namespace vistrama {

// What libheif holds at once, a pixel of the picture: the decoded planes (4:4:4 at most,
// two bytes a sample past 8 bits, alpha as a fourth plane), the codec's own frame of the
// same size, and the 8-bit interleaved colour it converts them to.
inline constexpr std::int64_t kHeifPlaneBytesPerPixel = 4;
inline constexpr std::int64_t kHeifColourBytesPerPixel = 4;

// What libde265 and dav1d keep about the blocks of a frame besides its planes, a pixel, as
// measured on 24-megapixel pictures: libde265 its motion, prediction modes, transform and
// deblocking data (about 1.9 bytes), dav1d about half a byte.
inline constexpr std::int64_t kHevcBlockBytesPerPixel = 2;
inline constexpr std::int64_t kAv1BlockBytesPerPixel = 1;

// The least a codec's frame takes a pixel: 8-bit 4:2:0 planes and dav1d's data about its
// blocks, rounded up.
inline constexpr std::int64_t kLeastFrameBytesPerPixel = 3;

// The largest frame a codec may allocate: the most whole-picture memory at the least a
// frame takes a pixel, about 67 megapixels (HEVC level 6.2 stops at 35.6, an AV1 frame may
// be larger). Within it each decode bounds its frames by the sizes its items declare, so
// that a stream that claims more than its container says is refused before its frame
// exists, and what the declared sizes cost is checked before anything is decoded.
inline constexpr std::int64_t kMostCodecFramePixels =
    kMostWholePictureBytes / kLeastFrameBytesPerPixel;

// The bytes the row scaler keeps for each pixel of a source row.
inline constexpr std::int64_t kScalerBytesPerSourcePixel = 40;

// A grid is decoded a row of tiles at a time, the next row while the last is converted,
// and a codec may hold a frame besides the one it delivers.
inline constexpr std::int64_t kTileRowsHeld = 2;
inline constexpr std::int64_t kTileFramesHeld = 2;

}  // namespace vistrama
