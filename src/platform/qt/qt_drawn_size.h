#pragma once

#include <QSize>

#include "platform/common/drawn_size.h"

namespace vistrama {

// The toolkit-free drawn size and rounding, in Qt's sizes.

inline QSize ToQt(PixelSize size) {
  return QSize(size.wide, size.high);
}

ScreenTwips ScreenOfPixels(QSize pixels, float twipsPerPixel = 15);

QSize DrawnPictureSize(QSize natural, const ScreenTwips& screen);

}  // namespace vistrama
