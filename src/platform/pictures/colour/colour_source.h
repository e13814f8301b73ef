#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace vistrama {

// How a picture's samples are to be read as colours, as its file describes them. A picture
// that describes nothing, or only what cannot be used, is sRGB.
struct ColourSource {
  enum class Samples { kRgb, kGrey, kCmyk };
  Samples samples = Samples::kRgb;

  // The embedded ICC profile, whole (a JPEG's segments joined in order).
  std::vector<std::uint8_t> icc;

  // Coding-independent code points (ITU-T H.273) as PNG's cICP and the nclx colour of HEIF
  // and AVIF give them. They rule over the profile, as PNG orders them. The rows handed to
  // the conversion are full-range RGB: a decoder turns YCbCr (the matrix) into RGB itself.
  struct CodePoints {
    int primaries = 1;
    int transfer = 13;
  };
  std::optional<CodePoints> codePoints;

  // PNG's gAMA (the file gamma, 1/2.2 for most) and cHRM (x and y of white, red, green and
  // blue), used where neither a profile nor code points are given.
  std::optional<double> gamma;
  std::optional<std::array<double, 8>> chromaticities;

  // CMYK as Adobe's programs write it, 255 less the ink.
  bool invertedCmyk = false;

  // The light of HDR content in cd/m²: the brightest pixel (cLLi's maximum content light
  // level) and the mastering display's peak (mDCv); 0 where the file does not give it.
  double maxContentLight = 0;
  double masteringPeak = 0;
};

// The transfer functions of code points that carry high dynamic range.
inline constexpr int kTransferPq = 16;
inline constexpr int kTransferHlg = 18;

}  // namespace vistrama
