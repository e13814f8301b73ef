#include "platform/pictures/orientation.h"

#include <QTransform>
#include <array>
#include <cstddef>
#include <utility>

namespace vistrama {

QImageIOHandler::Transformations TransformationOf(int orientation) {
  // Indexed by the EXIF orientation; 1, and anything outside 1 to 8, is upright.
  static constexpr std::array<QImageIOHandler::Transformation, 9> kTransformations{
      QImageIOHandler::TransformationNone,      QImageIOHandler::TransformationNone,
      QImageIOHandler::TransformationMirror,    QImageIOHandler::TransformationRotate180,
      QImageIOHandler::TransformationFlip,      QImageIOHandler::TransformationFlipAndRotate90,
      QImageIOHandler::TransformationRotate90,  QImageIOHandler::TransformationMirrorAndRotate90,
      QImageIOHandler::TransformationRotate270,
  };
  if (orientation < 1 || orientation > 8) return QImageIOHandler::TransformationNone;
  return kTransformations[static_cast<std::size_t>(orientation)];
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
