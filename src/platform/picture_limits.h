#pragma once

#include <cstddef>
#include <cstdint>

namespace vistrama {

// Limits that let photos and scans through (a 16000 x 12000 JPEG, an 8000 x 6000 or a
// 12000 x 9000 PNG) and keep a hostile file from taking more than about 300 MB, or, in a
// library that holds whole pictures, more than its share of the machine. Every decoder
// checks them on the values its own library reads, before it allocates.

// A picture's stored size: at most 2^28 pixels, about 16000 x 16000.
inline constexpr std::int64_t kMostPicturePixels = std::int64_t{1} << 28;

// A picture's longest side: the row scaler keeps about 40 bytes for each pixel of a row,
// and its weights grow with the side it shrinks. No camera, scanner or panorama comes
// near a million pixels a side; a file claiming a row of millions would cost hundreds of
// megabytes for nothing.
inline constexpr int kMostPictureSide = 1 << 20;

// The working memory a decoder may take besides the picture it delivers (a progressive
// JPEG's coefficients, a TIFF strip, a frame canvas).
inline constexpr std::int64_t kMostDecoderBytes = std::int64_t{160} << 20;

// The least working memory that a library which decodes only whole pictures and holds
// them at full size in its own formats (libheif's planes, libjxl's floating-point
// picture) may take: enough for a phone's 12-megapixel photo, whatever the machine.
inline constexpr std::int64_t kMostWholePictureBytes = std::int64_t{192} << 20;

// The share of the machine's physical memory that such a library may take for one
// picture: a quarter. Even with a second picture decoded beside it, half the machine is
// left to the desktop and the programs beside the show; a quarter of 8 GB holds a
// 24-megapixel JPEG XL in libjxl's floats, and of 4 GB a 200-megapixel picture at 4
// bytes a pixel.
inline constexpr std::int64_t kPhysicalMemoryShare = 4;

// What a decoder that holds a whole picture may take on a machine of `physicalBytes`
// (0 where the system does not say): its share, never below kMostWholePictureBytes.
constexpr std::int64_t WholePictureBudget(std::int64_t physicalBytes) {
  const std::int64_t share = physicalBytes / kPhysicalMemoryShare;
  return share > kMostWholePictureBytes ? share : kMostWholePictureBytes;
}

// A picture decoded ahead of the show, at its drawn size: a square picture fitted to the
// width of a 4K screen (3840 x 3840 pixels) and no more. A larger one is loaded when the
// show reaches it; two such pictures are what preparing ahead may add to the show's
// memory.
inline constexpr std::size_t kMostPreparedPictureBytes = std::size_t{64} << 20;

}  // namespace vistrama
