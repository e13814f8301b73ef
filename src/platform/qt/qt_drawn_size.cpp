#include "platform/qt/qt_drawn_size.h"

namespace vistrama {

ScreenTwips ScreenOfPixels(QSize pixels, float twipsPerPixel) {
  return ScreenOfPixels(PixelSize{pixels.width(), pixels.height()}, twipsPerPixel);
}

QSize DrawnPictureSize(QSize natural, const ScreenTwips& screen) {
  return ToQt(DrawnPictureSize(PixelSize{natural.width(), natural.height()}, screen));
}

}  // namespace vistrama
