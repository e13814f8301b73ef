#include "platform/pictures/fit.h"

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

}  // namespace

QSize DrawnPictureSize(QSize natural, QSize screen) {
  if (natural.width() <= screen.width() && natural.height() <= screen.height()) return natural;
  const double wide = natural.width();
  const double high = natural.height();
  if (high > wide) return QSize(FollowingSide(screen.height() * wide / high), screen.height());
  return QSize(screen.width(), FollowingSide(screen.width() * high / wide));
}

}  // namespace vistrama
