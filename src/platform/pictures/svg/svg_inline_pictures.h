#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QSize>
#include <cstdint>

namespace vistrama {

// The pictures that a drawing holds in data URLs, decoded by the show's own decoders of
// PNG, JPEG, GIF and WebP rather than by Qt, each straight at a size no larger than the
// drawing's canvas and its share of what all of them may take together, and handed to Qt
// again as small PNG data URLs. Like every picture of the show, transparent parts are
// composed over black.
class InlinePictures {
 public:
  // For a drawing drawn at `canvas` that holds `count` such pictures.
  InlinePictures(QSize canvas, int count);

  // The PNG data URL to draw in place of the picture in `dataUrl`; empty for one that is
  // damaged, over the picture limits or of another format, which is left out. Raises
  // Invalid picture once the stored pixels of the drawing's pictures together are more
  // than one picture may have, which would take as long to decode as the largest photo.
  QByteArray Drawn(QByteArrayView dataUrl);

 private:
  QSize Fitted(QSize stored) const;

  std::int64_t mostPixels_;
  std::int64_t storedPixels_ = 0;
};

}  // namespace vistrama
