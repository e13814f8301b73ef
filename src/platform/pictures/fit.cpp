#include "platform/pictures/fit.h"

#include <algorithm>
#include <cmath>

#include "platform/fitting.h"
#include "runtime/conversions.h"

namespace vistrama {
namespace {

// The largest side a widget can have (QWIDGETSIZE_MAX).
constexpr double kLargestSide = (1 << 24) - 1;

}  // namespace

ScreenTwips ScreenOfPixels(QSize pixels, float twipsPerPixel) {
  return {static_cast<float>(pixels.width() * double{twipsPerPixel}),
          static_cast<float>(pixels.height() * double{twipsPerPixel}), twipsPerPixel,
          twipsPerPixel};
}

int WholePixels(double pixels) {
  return static_cast<int>(std::floor(std::clamp(pixels, -kLargestSide, kLargestSide) + 0.5));
}

QSize DeviceSize(float width, float height, const ScreenTwips& screen) {
  return QSize(std::max(0, WholePixels(width / double{screen.twipsPerPixelX})),
               std::max(0, WholePixels(height / double{screen.twipsPerPixelY})));
}

// The picture's pixels are counted from the twips of its natural size, as the show
// measures the control that has taken that size.
QSize DrawnPictureSize(QSize natural, const ScreenTwips& screen) {
  const double tx = screen.twipsPerPixelX;
  const double ty = screen.twipsPerPixelY;
  const auto naturalWidth = static_cast<float>(natural.width() * tx);
  const auto naturalHeight = static_cast<float>(natural.height() * ty);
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

}  // namespace vistrama
