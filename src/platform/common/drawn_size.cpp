#include "platform/common/drawn_size.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/fitting.h"
#include "runtime/conversions.h"

namespace vistrama {
namespace {

// The largest side a Qt widget can have (QWIDGETSIZE_MAX), well within what a Win32
// window takes.
constexpr double kLargestSide = (1 << 24) - 1;

}  // namespace

ScreenTwips ScreenOfPixels(PixelSize pixels, float twipsPerPixel) {
  return {static_cast<float>(pixels.wide * double{twipsPerPixel}),
          static_cast<float>(pixels.high * double{twipsPerPixel}), twipsPerPixel, twipsPerPixel};
}

ScreenTwips TwipsOf(const Screen& screen) {
  return {screen.Width(), screen.Height(), screen.TwipsPerPixelX(), screen.TwipsPerPixelY()};
}

int WholePixels(double pixels) {
  return static_cast<int>(std::floor(std::clamp(pixels, -kLargestSide, kLargestSide) + 0.5));
}

PixelSize DeviceSize(float width, float height, const ScreenTwips& screen) {
  return {std::max(0, WholePixels(width / double{screen.twipsPerPixelX})),
          std::max(0, WholePixels(height / double{screen.twipsPerPixelY}))};
}

// The picture's pixels are counted from the twips of its natural size, as the show
// measures the control that has taken that size.
PixelSize DrawnPictureSize(PixelSize natural, const ScreenTwips& screen) {
  const double tx = screen.twipsPerPixelX;
  const double ty = screen.twipsPerPixelY;
  const auto naturalWidth = static_cast<float>(natural.wide * tx);
  const auto naturalHeight = static_cast<float>(natural.high * ty);
  const std::int32_t wide = DoubleToInt32(naturalWidth / tx);
  const std::int32_t high = DoubleToInt32(naturalHeight / ty);
  const std::int32_t screenWide = DoubleToInt32(screen.width / tx);
  const std::int32_t screenHigh = DoubleToInt32(screen.height / ty);
  if (wide <= screenWide && high <= screenHigh) return natural;
  const double aspectRatio = static_cast<double>(high) / static_cast<double>(wide);
  const FittedControl fitted = aspectRatio > 1
                                   ? FittedToHeight(wide, high, screenHigh, tx, ty)
                                   : FittedToWidth(wide, screenWide, aspectRatio, tx, ty);
  return DeviceSize(fitted.width, fitted.height, screen);
}

bool IsTurned(int orientation) {
  return orientation >= 5 && orientation <= 8;
}

PixelSize Turned(PixelSize size, bool turned) {
  return turned ? PixelSize{size.high, size.wide} : size;
}

}  // namespace vistrama
