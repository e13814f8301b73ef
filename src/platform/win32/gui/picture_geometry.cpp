#include "platform/win32/gui/picture_geometry.h"

#include <algorithm>
#include <cmath>

namespace vistrama {
namespace {

// Rounds half up, as the image control does when it turns twips into pixels.
int Whole(double pixels) {
  return static_cast<int>(std::floor(pixels + 0.5));
}

// The side that follows the proportions: a strip much longer than the screen keeps at
// least one row or column, so that its pixels can still be decoded and drawn.
int FollowingSide(double pixels) {
  return std::max(1, Whole(pixels));
}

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

PixelSize DrawnPictureSize(PixelSize natural, PixelSize screen) {
  if (natural.wide <= screen.wide && natural.high <= screen.high) return natural;
  const double wide = natural.wide;
  const double high = natural.high;
  if (high > wide) return {FollowingSide(screen.high * wide / high), screen.high};
  return {screen.wide, FollowingSide(screen.wide * high / wide)};
}

bool IsTurned(int orientation) {
  return orientation >= 5 && orientation <= 8;
}

PixelSize Turned(PixelSize size, bool turned) {
  return turned ? PixelSize{size.high, size.wide} : size;
}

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
