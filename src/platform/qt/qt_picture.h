#pragma once

#include <QImage>
#include <QSize>

#include "platform/window_system.h"

namespace vistrama {

// A picture as the Qt loader delivers it: its natural (upright) size, and its pixels,
// which may have been decoded at a reduced size that is still at least as large as the
// picture will be drawn on this screen.
class QtPicture final : public Picture {
 public:
  QtPicture(QSize naturalSize, QImage pixels)
      : naturalSize_(naturalSize), pixels_(std::move(pixels)) {}

  std::int32_t PixelsWide() const override { return naturalSize_.width(); }
  std::int32_t PixelsHigh() const override { return naturalSize_.height(); }

  QSize NaturalSize() const { return naturalSize_; }
  const QImage& Pixels() const { return pixels_; }

 private:
  QSize naturalSize_;
  QImage pixels_;
};

}  // namespace vistrama
