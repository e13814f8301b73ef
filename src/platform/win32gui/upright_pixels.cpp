#include "platform/win32gui/upright_pixels.h"

#include <cstddef>

namespace vistrama {
namespace {

struct Point {
  int x;
  int y;
};

// Where the upright pixel (x, y) lies in the stored picture of `size`.
Point StoredPoint(int x, int y, PixelSize size, int orientation) {
  const int w = size.wide;
  const int h = size.high;
  switch (orientation) {
    case 2:
      return {w - 1 - x, y};
    case 3:
      return {w - 1 - x, h - 1 - y};
    case 4:
      return {x, h - 1 - y};
    case 5:
      return {y, x};
    case 6:
      return {y, h - 1 - x};
    case 7:
      return {w - 1 - y, h - 1 - x};
    case 8:
      return {w - 1 - y, x};
    default:
      return {x, y};
  }
}

}  // namespace

void PutUpright(const std::uint32_t* stored, PixelSize size, int orientation,
                std::uint32_t* upright) {
  const PixelSize out = Turned(size, IsTurned(orientation));
  for (int y = 0; y < out.high; ++y) {
    for (int x = 0; x < out.wide; ++x) {
      const Point from = StoredPoint(x, y, size, orientation);
      upright[static_cast<std::size_t>(y) * out.wide + x] =
          stored[static_cast<std::size_t>(from.y) * size.wide + from.x];
    }
  }
}

}  // namespace vistrama
