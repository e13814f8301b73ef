#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/pictures/heif/heif_properties.h"

namespace vistrama {

// Decoded HEIF and AVIF samples turned into the show's 8-bit BGRX a row at a time, exactly
// as libheif 1.15 converts a whole picture to interleaved RGB(A) with convert_hdr_to_8bit:
// for YCbCr its per-pixel conversion in single-precision floats to RGB at the stream's
// depth (each chroma sample taken for the pixels it covers, without interpolation), then
// the depth cut to 8 bits by dropping the low bits; monochrome copied (its low bits
// dropped). Its own file, so that it can later gain colour management.

// The colour that libheif converts with: the nclx colour box of the item where it has
// one, as the box gives it, else the stream's own (its VUI or sequence header), where a
// code point libheif does not know counts as unspecified (2).
struct YcbcrColour {
  int primaries = 2;
  int matrix = 2;
  bool fullRange = true;
  bool operator==(const YcbcrColour&) const = default;
};
YcbcrColour ItemColour(const NclxColour& nclx);
YcbcrColour StreamColour(int primaries, int matrix, bool fullRange);

// One plane's rows as a codec hands them out.
struct PlaneRows {
  const std::uint8_t* rows = nullptr;
  std::ptrdiff_t stride = 0;  // bytes from one row to the next
};

// A decoded picture's planes: luma, then the two chroma planes unless monochrome.
struct YcbcrPlanes {
  ChromaLayout layout = ChromaLayout::k420;
  int bits = 8;  // a sample: one byte up to 8 bits, two (in the machine's order) past
  PlaneRows y;
  PlaneRows cb;
  PlaneRows cr;
};

class YcbcrRows {
 public:
  // libheif converts a monochrome picture by copying its samples, but the monochrome
  // tiles of a grid as YCbCr whose chroma is neutral (mid-range), with the colour's matrix
  // and range: `monochromeAsColour` asks for that.
  YcbcrRows(ChromaLayout layout, int bits, const YcbcrColour& colour,
            bool monochromeAsColour = false);

  // Converts pixels [x, x + width) of row `y` of `planes` (laid out and as deep as given
  // here) to BGRX at `bgrx`, width x 4 bytes. Coordinates count from the planes' top left.
  void Convert(const YcbcrPlanes& planes, int y, int x, int width, std::uint8_t* bgrx) const;

 private:
  enum class Way { kMonochrome, kGbr, kYcgco, kFloat };
  template <typename Sample>
  void ConvertAs(const YcbcrPlanes& planes, int y, int x, int width, std::uint8_t* bgrx) const;

  ChromaLayout layout_;
  int bits_;
  Way way_;
  bool fullRange_;
  // For the float way, by sample value: luma as libheif scales it, and each chroma
  // sample's contribution to red, green and blue.
  std::vector<float> luma_;
  std::vector<float> redFromCr_;
  std::vector<float> greenFromCb_;
  std::vector<float> greenFromCr_;
  std::vector<float> blueFromCb_;
};

// Composes `width` pixels of BGRX over the black window by an alpha row of samples of
// `bits` (two bytes a sample past 8), as libheif's RGBA with its alpha cut to 8 bits.
void ComposeOverBlack(const std::uint8_t* alpha, int bits, int width, std::uint8_t* bgrx);

}  // namespace vistrama
