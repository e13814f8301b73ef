#pragma once

#include <cstdint>
#include <vector>

namespace vistrama {

// The kinds of TIFF rows that are turned into 32-bit pixels here, as libtiff decodes them:
// contiguous unsigned samples, grey (1, 2, 4, 8 or 16 bits), palette (1, 2, 4 or 8 bits)
// or RGB (8 or 16 bits), each with or without an alpha sample after its colour; and
// 8-bit CMYK, kept as CMYK for its colour profile to convert.
struct TiffRowKind {
  enum class Colour { Grey, Palette, Rgb, Cmyk };
  enum class Alpha { None, Premultiplied, Straight };

  Colour colour = Colour::Rgb;
  Alpha alpha = Alpha::None;
  int bits = 8;
  int samples = 3;
  bool whiteIsZero = false;
  // For a palette, its colours as 32-bit BGRA, one for each possible index.
  std::vector<std::uint32_t> palette;
};

// Turns one decoded row into `width` pixels of 32-bit BGRA, composed over black.
using TiffRowConverter = void (*)(const TiffRowKind& kind, const std::uint8_t* row, int width,
                                  std::uint8_t* pixels);

// The converter for `kind`, or nothing for a kind that is not converted here.
TiffRowConverter TiffRowConverterFor(const TiffRowKind& kind);

}  // namespace vistrama
