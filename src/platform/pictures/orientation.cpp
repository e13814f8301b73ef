#include "platform/pictures/orientation.h"

#include <QTransform>
#include <utility>

namespace vistrama {

QImageIOHandler::Transformations TransformationOf(int orientation) {
  switch (orientation) {
    case 2:
      return QImageIOHandler::TransformationMirror;
    case 3:
      return QImageIOHandler::TransformationRotate180;
    case 4:
      return QImageIOHandler::TransformationFlip;
    case 5:
      return QImageIOHandler::TransformationFlipAndRotate90;
    case 6:
      return QImageIOHandler::TransformationRotate90;
    case 7:
      return QImageIOHandler::TransformationMirrorAndRotate90;
    case 8:
      return QImageIOHandler::TransformationRotate270;
    default:
      return QImageIOHandler::TransformationNone;
  }
}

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
