#include "platform/pictures/orientation.h"

#include <QTransform>
#include <utility>

namespace vistrama {

bool IsTurned(QImageIOHandler::Transformations transformation) {
  return transformation.testFlag(QImageIOHandler::TransformationRotate90);
}

QSize Turned(QSize size, bool turned) {
  return turned ? size.transposed() : size;
}

QImage Upright(QImage stored, QImageIOHandler::Transformations transformation) {
  const bool mirror = transformation.testFlag(QImageIOHandler::TransformationMirror);
  const bool flip = transformation.testFlag(QImageIOHandler::TransformationFlip);
  QImage upright = mirror || flip ? std::move(stored).mirrored(mirror, flip) : std::move(stored);
  if (IsTurned(transformation)) upright = upright.transformed(QTransform().rotate(90));
  return upright;
}

}  // namespace vistrama
