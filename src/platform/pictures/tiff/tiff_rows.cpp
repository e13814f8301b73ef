#include "platform/pictures/tiff/tiff_rows.h"

#include <cstring>

namespace vistrama {
namespace {

using Colour = TiffRowKind::Colour;
using Alpha = TiffRowKind::Alpha;

constexpr int kChannels = 4;

// Sample `index` of a row packed at kBits bits a sample, most significant bits first, as
// libtiff delivers them (16-bit samples in the machine's own byte order).
template <int kBits>
unsigned SampleAt(const std::uint8_t* row, size_t index) {
  if constexpr (kBits == 8) {
    return row[index];
  } else if constexpr (kBits == 16) {
    std::uint16_t sample = 0;
    std::memcpy(&sample, row + index * 2, sizeof sample);
    return sample;
  } else {
    const size_t bit = index * kBits;
    return (row[bit / 8] >> (8 - kBits - bit % 8)) & ((1u << kBits) - 1);
  }
}

// The sample scaled to 8 bits.
template <int kBits>
unsigned Sample8At(const std::uint8_t* row, size_t index) {
  const unsigned sample = SampleAt<kBits>(row, index);
  if constexpr (kBits == 8) return sample;
  if constexpr (kBits == 16) return sample >> 8;
  return sample * 255 / ((1u << kBits) - 1);
}

unsigned Over(unsigned colour, unsigned alpha) {
  return (colour * alpha + 127) / 255;
}

// Writes one pixel composed over black from its 8-bit colour and alpha.
void Put(std::uint8_t* pixel, unsigned red, unsigned green, unsigned blue, unsigned alpha,
         Alpha kind) {
  if (kind == Alpha::Straight) {
    red = Over(red, alpha);
    green = Over(green, alpha);
    blue = Over(blue, alpha);
  }
  pixel[0] = static_cast<std::uint8_t>(blue);
  pixel[1] = static_cast<std::uint8_t>(green);
  pixel[2] = static_cast<std::uint8_t>(red);
  pixel[3] = 0xFF;
}

template <int kBits>
void ConvertRgb(const TiffRowKind& kind, const std::uint8_t* row, int width, std::uint8_t* pixels) {
  const auto samples = static_cast<size_t>(kind.samples);
  for (size_t x = 0; x < static_cast<size_t>(width); ++x) {
    const size_t first = x * samples;
    const unsigned alpha = kind.alpha == Alpha::None ? 255 : Sample8At<kBits>(row, first + 3);
    Put(pixels + x * kChannels, Sample8At<kBits>(row, first), Sample8At<kBits>(row, first + 1),
        Sample8At<kBits>(row, first + 2), alpha, kind.alpha);
  }
}

template <int kBits>
void ConvertGrey(const TiffRowKind& kind, const std::uint8_t* row, int width,
                 std::uint8_t* pixels) {
  const auto samples = static_cast<size_t>(kind.samples);
  for (size_t x = 0; x < static_cast<size_t>(width); ++x) {
    unsigned grey = Sample8At<kBits>(row, x * samples);
    if (kind.whiteIsZero) grey = 255 - grey;
    const unsigned alpha = kind.alpha == Alpha::None ? 255 : Sample8At<kBits>(row, x * samples + 1);
    Put(pixels + x * kChannels, grey, grey, grey, alpha, kind.alpha);
  }
}

template <int kBits>
void ConvertPalette(const TiffRowKind& kind, const std::uint8_t* row, int width,
                    std::uint8_t* pixels) {
  const auto samples = static_cast<size_t>(kind.samples);
  for (size_t x = 0; x < static_cast<size_t>(width); ++x) {
    std::uint32_t colour = kind.palette[SampleAt<kBits>(row, x * samples)];
    std::memcpy(pixels + x * kChannels, &colour, sizeof colour);
  }
}

// CMYK (ink, 0 for none) passes through, each pixel's four samples as they are.
void KeepCmyk(const TiffRowKind& kind, const std::uint8_t* row, int width, std::uint8_t* pixels) {
  const auto samples = static_cast<size_t>(kind.samples);
  for (size_t x = 0; x < static_cast<size_t>(width); ++x) {
    std::memcpy(pixels + x * 4, row + x * samples, 4);
  }
}

template <template <int> class Converter>
TiffRowConverter ForBits(int bits) {
  switch (bits) {
    case 1:
      return Converter<1>::kConvert;
    case 2:
      return Converter<2>::kConvert;
    case 4:
      return Converter<4>::kConvert;
    case 8:
      return Converter<8>::kConvert;
    case 16:
      return Converter<16>::kConvert;
    default:
      return nullptr;
  }
}

template <int kBits>
struct RgbConverter {
  static constexpr TiffRowConverter kConvert = kBits >= 8 ? ConvertRgb<kBits> : nullptr;
};

template <int kBits>
struct GreyConverter {
  static constexpr TiffRowConverter kConvert = ConvertGrey<kBits>;
};

template <int kBits>
struct PaletteConverter {
  static constexpr TiffRowConverter kConvert = kBits <= 8 ? ConvertPalette<kBits> : nullptr;
};

}  // namespace

TiffRowConverter TiffRowConverterFor(const TiffRowKind& kind) {
  switch (kind.colour) {
    case Colour::Rgb:
      return kind.samples >= 3 + (kind.alpha != Alpha::None) ? ForBits<RgbConverter>(kind.bits)
                                                             : nullptr;
    case Colour::Grey:
      return kind.samples >= 1 + (kind.alpha != Alpha::None) ? ForBits<GreyConverter>(kind.bits)
                                                             : nullptr;
    case Colour::Cmyk:
      return kind.bits == 8 && kind.samples >= 4 ? KeepCmyk : nullptr;
    case Colour::Palette:
      return kind.palette.size() == (size_t{1} << kind.bits) ? ForBits<PaletteConverter>(kind.bits)
                                                             : nullptr;
  }
  return nullptr;
}

}  // namespace vistrama
