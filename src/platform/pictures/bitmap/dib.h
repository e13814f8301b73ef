#pragma once

#include <QIODevice>
#include <QRgb>
#include <QSize>
#include <array>
#include <cstdint>
#include <vector>

namespace vistrama {

// How a device-independent bitmap stores its pixels, as a BMP file and an ICO entry hold
// it.
struct DibLayout {
  QSize size;
  bool topDown = false;
  int bits = 0;
  std::uint32_t compression = 0;
  // Red, green, blue and alpha; an alpha mask of 0 means opaque.
  std::array<std::uint32_t, 4> masks{};
  // Always 256 entries for up to 8 bits a pixel, so that any index finds one.
  std::vector<QRgb> palette;
  qint64 rowBytes = 0;
};

inline constexpr std::uint32_t kDibRle8 = 1;
inline constexpr std::uint32_t kDibRle4 = 2;

// Reads the information header at the device's position, with the masks and the palette
// that follow it, and leaves the device behind them. An icon's header counts its mask's
// rows in its height, and its 32-bit pixels carry their opacity. Raises Invalid picture
// for a header that is damaged, of a kind not read here, or over the picture limits.
DibLayout ReadDibHeader(QIODevice& file, bool icon);

// One stored row of an uncompressed bitmap as 8-bit BGRX, transparency composed over
// black.
void DibRowToBgrx(const DibLayout& layout, const std::uint8_t* stored, std::uint8_t* out);

// One row of palette indices, one byte each, as 8-bit BGRX.
void IndicesToBgrx(const DibLayout& layout, const std::uint8_t* indices, std::uint8_t* out);

}  // namespace vistrama
