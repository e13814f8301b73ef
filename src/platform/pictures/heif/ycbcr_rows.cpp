#include "platform/pictures/heif/ycbcr_rows.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>

// The float arithmetic below repeats libheif's operation by operation: a fused
// multiply-add would round once where libheif rounds twice, so the build compiles this
// file with -ffp-contract=off.

namespace vistrama {
namespace {

// The code points libheif 1.15 knows (heif.h); a stream's other values become 2.
constexpr std::array kKnownPrimaries = {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 22};
constexpr std::array kKnownMatrices = {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};

template <std::size_t kSize>
int Known(int value, const std::array<int, kSize>& known) {
  return std::find(known.begin(), known.end(), value) != known.end() ? value : 2;
}

// libheif's nclx.cc: the chromaticities of the primaries, green, blue, red, white.
struct Primaries {
  float greenX = 0, greenY = 0, blueX = 0, blueY = 0, redX = 0, redY = 0, whiteX = 0, whiteY = 0;
};

Primaries PrimariesOf(int code) {
  switch (code) {
    case 1:
      return {0.300f, 0.600f, 0.150f, 0.060f, 0.640f, 0.330f, 0.3127f, 0.3290f};
    case 4:
      return {0.21f, 0.71f, 0.14f, 0.08f, 0.67f, 0.33f, 0.310f, 0.316f};
    case 5:
      return {0.29f, 0.60f, 0.15f, 0.06f, 0.64f, 0.33f, 0.3127f, 0.3290f};
    case 6:
    case 7:
      return {0.310f, 0.595f, 0.155f, 0.070f, 0.630f, 0.340f, 0.3127f, 0.3290f};
    case 8:
      return {0.243f, 0.692f, 0.145f, 0.049f, 0.681f, 0.319f, 0.310f, 0.316f};
    case 9:
      return {0.170f, 0.797f, 0.131f, 0.046f, 0.708f, 0.292f, 0.3127f, 0.3290f};
    case 10:
      return {0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.333333f, 0.33333f};
    case 11:
      return {0.265f, 0.690f, 0.150f, 0.060f, 0.680f, 0.320f, 0.314f, 0.351f};
    case 12:
      return {0.265f, 0.690f, 0.150f, 0.060f, 0.680f, 0.320f, 0.3127f, 0.3290f};
    case 22:
      return {0.295f, 0.605f, 0.155f, 0.077f, 0.630f, 0.340f, 0.3127f, 0.3290f};
    default:
      return {};
  }
}

struct KrKb {
  float kr = 0;
  float kb = 0;
};

// libheif's get_Kr_Kb: fixed for the usual matrices, derived from the primaries for the
// chromaticity-derived ones, none (0, 0) for the rest.
KrKb KrKbOf(int matrix, int primaries) {
  KrKb result;
  if (matrix == 12 || matrix == 13) {
    const Primaries p = PrimariesOf(primaries);
    const float zr = 1 - (p.redX + p.redY);
    const float zg = 1 - (p.greenX + p.greenY);
    const float zb = 1 - (p.blueX + p.blueY);
    const float zw = 1 - (p.whiteX + p.whiteY);
    const float denominator = p.whiteY * (p.redX * (p.greenY * zb - p.blueY * zg) +
                                          p.greenX * (p.blueY * zr - p.redY * zb) +
                                          p.blueX * (p.redY * zg - p.greenY * zr));
    if (denominator == 0.0f) return result;
    result.kr = (p.redY * (p.whiteX * (p.greenY * zb - p.blueY * zg) +
                           p.whiteY * (p.blueX * zg - p.greenX * zb) +
                           zw * (p.greenX * p.blueY - p.blueX * p.greenY))) /
                denominator;
    result.kb = (p.blueY * (p.whiteX * (p.redY * zg - p.greenY * zr) +
                            p.whiteY * (p.greenX * zr - p.redX * zg) +
                            zw * (p.redX * p.greenY - p.greenX * p.redY))) /
                denominator;
    return result;
  }
  switch (matrix) {
    case 1:
      return {0.2126f, 0.0722f};
    case 4:
      return {0.30f, 0.11f};
    case 5:
    case 6:
      return {0.299f, 0.114f};
    case 7:
      return {0.212f, 0.087f};
    case 9:
    case 10:
      return {0.2627f, 0.0593f};
    default:
      return result;
  }
}

struct Coefficients {
  float redFromCr = 1.402f;
  float greenFromCb = -0.344136f;
  float greenFromCr = -0.714136f;
  float blueFromCb = 1.772f;
};

// libheif's get_YCbCr_to_RGB_coefficients, its defaults (BT.601) where it finds none.
Coefficients CoefficientsOf(int matrix, int primaries) {
  const KrKb k = KrKbOf(matrix, primaries);
  if (k.kb == 0 && k.kr == 0) return {};
  Coefficients c;
  c.redFromCr = 2 * (-k.kr + 1);
  c.greenFromCb = 2 * k.kb * (-k.kb + 1) / (k.kb + k.kr - 1);
  c.greenFromCr = 2 * k.kr * (-k.kr + 1) / (k.kb + k.kr - 1);
  c.blueFromCb = 2 * (-k.kb + 1);
  return c;
}

// libheif's clip_f_u16.
inline int ClipFloat(float value, int most) {
  const long rounded = static_cast<long>(value + 0.5f);
  if (rounded < 0) return 0;
  if (rounded > most) return most;
  return static_cast<int>(rounded);
}

// libheif's clip_int_u8, which the YCgCo way uses at any depth.
inline int ClipByte(int value) {
  return std::clamp(value, 0, 255);
}

int HorizontalShift(ChromaLayout layout) {
  return layout == ChromaLayout::k420 || layout == ChromaLayout::k422 ? 1 : 0;
}

int VerticalShift(ChromaLayout layout) {
  return layout == ChromaLayout::k420 ? 1 : 0;
}

template <typename Sample>
const Sample* RowOf(const PlaneRows& plane, int y) {
  return reinterpret_cast<const Sample*>(plane.rows +
                                         static_cast<std::ptrdiff_t>(y) * plane.stride);
}

}  // namespace

YcbcrColour ItemColour(const NclxColour& nclx) {
  return YcbcrColour{nclx.primaries, nclx.matrix, nclx.fullRange};
}

YcbcrColour StreamColour(int primaries, int matrix, bool fullRange) {
  return YcbcrColour{Known(primaries, kKnownPrimaries), Known(matrix, kKnownMatrices), fullRange};
}

YcbcrRows::YcbcrRows(ChromaLayout layout, int bits, const YcbcrColour& colour,
                     bool monochromeAsColour)
    : layout_(layout), bits_(std::clamp(bits, 8, 16)), fullRange_(colour.fullRange) {
  if (layout == ChromaLayout::kMonochrome && !monochromeAsColour) {
    way_ = Way::kMonochrome;
  } else if (colour.matrix == 0) {
    way_ = Way::kGbr;
  } else if (colour.matrix == 8) {
    way_ = Way::kYcgco;
  } else {
    way_ = Way::kFloat;
  }
  if (way_ != Way::kFloat) return;
  const Coefficients c = CoefficientsOf(colour.matrix, colour.primaries);
  const int values = 1 << bits_;
  const int half = 1 << (bits_ - 1);
  const float offset = static_cast<float>(16 << (bits_ - 8));
  luma_.resize(static_cast<std::size_t>(values));
  redFromCr_.resize(luma_.size());
  greenFromCb_.resize(luma_.size());
  greenFromCr_.resize(luma_.size());
  blueFromCb_.resize(luma_.size());
  for (int value = 0; value < values; ++value) {
    float luma = static_cast<float>(value);
    float chroma = static_cast<float>(value - half);
    if (!fullRange_) {
      luma = (luma - offset) * 1.1689f;
      chroma = chroma * 1.1429f;
    }
    const auto at = static_cast<std::size_t>(value);
    luma_[at] = luma;
    redFromCr_[at] = c.redFromCr * chroma;
    greenFromCb_[at] = c.greenFromCb * chroma;
    greenFromCr_[at] = c.greenFromCr * chroma;
    blueFromCb_[at] = c.blueFromCb * chroma;
  }
}

void YcbcrRows::Convert(const YcbcrPlanes& planes, int y, int x, int width,
                        std::uint8_t* bgrx) const {
  if (bits_ > 8) {
    ConvertAs<std::uint16_t>(planes, y, x, width, bgrx);
  } else {
    ConvertAs<std::uint8_t>(planes, y, x, width, bgrx);
  }
}

template <typename Sample>
void YcbcrRows::ConvertAs(const YcbcrPlanes& planes, int y, int x, int width,
                          std::uint8_t* bgrx) const {
  // What libheif's second step keeps of a sample past 8 bits.
  const int shift = bits_ > 8 ? bits_ - 8 : 0;
  const int most = (1 << bits_) - 1;
  const auto mask = static_cast<unsigned>(most);
  const Sample* luma = RowOf<Sample>(planes.y, y) + x;
  if (way_ == Way::kMonochrome) {
    for (int i = 0; i < width; ++i, bgrx += 4) {
      const auto value = static_cast<std::uint8_t>(luma[i] >> shift);
      bgrx[0] = value;
      bgrx[1] = value;
      bgrx[2] = value;
      bgrx[3] = 0xFF;
    }
    return;
  }
  const int shiftH = HorizontalShift(layout_);
  const int chromaRow = y >> VerticalShift(layout_);
  // Monochrome taken as colour: every chroma sample is mid-range, as in a row of them.
  std::vector<Sample> neutral;
  const Sample* cb = nullptr;
  const Sample* cr = nullptr;
  if (layout_ == ChromaLayout::kMonochrome) {
    neutral.assign(static_cast<std::size_t>(x + width), static_cast<Sample>(1 << (bits_ - 1)));
    cb = neutral.data();
    cr = neutral.data();
  } else {
    cb = RowOf<Sample>(planes.cb, chromaRow);
    cr = RowOf<Sample>(planes.cr, chromaRow);
  }
  const auto put = [&bgrx, shift](int red, int green, int blue) {
    bgrx[0] = static_cast<std::uint8_t>(blue >> shift);
    bgrx[1] = static_cast<std::uint8_t>(green >> shift);
    bgrx[2] = static_cast<std::uint8_t>(red >> shift);
    bgrx[3] = 0xFF;
    bgrx += 4;
  };
  switch (way_) {
    case Way::kGbr: {
      const int offset = 16 << (bits_ - 8);
      for (int i = 0; i < width; ++i) {
        const int c = (x + i) >> shiftH;
        if (fullRange_) {
          put(cr[c], luma[i], cb[c]);
        } else {
          const auto limited = [offset](int value) {
            return static_cast<Sample>(((value * 219 + 128) >> 8) + offset);
          };
          put(limited(cr[c]), limited(luma[i]), limited(cb[c]));
        }
      }
      break;
    }
    case Way::kYcgco: {
      const int half = 1 << (bits_ - 1);
      for (int i = 0; i < width; ++i) {
        const int c = (x + i) >> shiftH;
        const int yv = luma[i];
        const int blue = cb[c] - half;
        const int red = cr[c] - half;
        put(ClipByte(yv - blue + red), ClipByte(yv + blue), ClipByte(yv - blue - red));
      }
      break;
    }
    default: {
      const float* lumaOf = luma_.data();
      for (int i = 0; i < width; ++i) {
        const unsigned c = static_cast<unsigned>((x + i) >> shiftH);
        const float yv = lumaOf[luma[i] & mask];
        const unsigned blue = cb[c] & mask;
        const unsigned red = cr[c] & mask;
        const float greenPart = yv + greenFromCb_[blue];
        put(ClipFloat(yv + redFromCr_[red], most), ClipFloat(greenPart + greenFromCr_[red], most),
            ClipFloat(yv + blueFromCb_[blue], most));
      }
      break;
    }
  }
}

void ComposeOverBlack(const std::uint8_t* alpha, int bits, int width, std::uint8_t* bgrx) {
  const int shift = bits > 8 ? bits - 8 : 0;
  for (int i = 0; i < width; ++i, bgrx += 4) {
    unsigned value = 0;
    if (bits > 8) {
      std::uint16_t sample = 0;
      std::memcpy(&sample, alpha + 2 * static_cast<std::ptrdiff_t>(i), 2);
      value = static_cast<std::uint8_t>(sample >> shift);
    } else {
      value = alpha[i];
    }
    bgrx[0] = static_cast<std::uint8_t>(bgrx[0] * value / 255);
    bgrx[1] = static_cast<std::uint8_t>(bgrx[1] * value / 255);
    bgrx[2] = static_cast<std::uint8_t>(bgrx[2] * value / 255);
  }
}

}  // namespace vistrama
