#include "platform/pictures/fit.h"

#include <algorithm>
#include <cmath>

#include "runtime/conversions.h"

namespace vistrama {
namespace {

// The largest side a widget can have (QWIDGETSIZE_MAX).
constexpr double kLargestSide = (1 << 24) - 1;

// The control's twips, rounded to single precision as the control keeps them.
struct ControlTwips {
  float width;
  float height;
};

// A taller-than-wide picture gets the screen's full height, the width following.
ControlTwips FitHeight(double wide, double high, double screenHigh, double tx, double ty) {
  const double aspectRatio = wide / high;
  const double scaleFactor = screenHigh / high;
  const auto height = static_cast<float>(high * scaleFactor * ty);
  const auto width = static_cast<float>(height / ty * aspectRatio * tx);
  return {width, height};
}

// Any other picture gets the screen's full width, the height following.
ControlTwips FitWidth(double wide, double high, double screenWide, double tx, double ty) {
  const double aspectRatio = high / wide;
  const double scaleFactor = screenWide / wide;
  const auto width = static_cast<float>(wide * scaleFactor * tx);
  const auto height = static_cast<float>(width / tx * aspectRatio * ty);
  return {width, height};
}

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
  const ControlTwips fitted = static_cast<double>(high) / static_cast<double>(wide) > 1
                                  ? FitHeight(wide, high, screenHigh, tx, ty)
                                  : FitWidth(wide, high, screenWide, tx, ty);
  return DeviceSize(fitted.width, fitted.height, screen);
}

}  // namespace vistrama
