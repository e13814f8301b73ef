#include "platform/qt/picture_fit.h"

#include <cmath>

namespace vistrama {
namespace {

// Rounds half up, as the image control does when it turns twips into pixels.
int Whole(double pixels) {
  return static_cast<int>(std::floor(pixels + 0.5));
}

}  // namespace

QSize DrawnPictureSize(QSize natural, QSize screen) {
  if (natural.width() <= screen.width() && natural.height() <= screen.height()) return natural;
  const double wide = natural.width();
  const double high = natural.height();
  if (high > wide) return QSize(Whole(screen.height() * wide / high), screen.height());
  return QSize(screen.width(), Whole(screen.width() * high / wide));
}

}  // namespace vistrama
