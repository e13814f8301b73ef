#include "platform/qt/picture_scaling.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace vistrama {
namespace {

// About the size of one band of a picture averaged down in bands.
constexpr qsizetype kBandBytes = qsizetype{4} << 20;

QImage::Format PaintFormat(const QImage& pixels) {
  return pixels.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
}

QImage Checked(QImage image) {
  if (image.isNull()) throw std::bad_alloc();
  return image;
}

// Averages every `factor` x `factor` block into one pixel of `format`, a few rows at a
// time, so that only one band is ever held in `format` at full size.
QImage AveragedInBands(const QImage& pixels, int factor, QImage::Format format) {
  const int wide = pixels.width() / factor;
  const int high = pixels.height() / factor;
  QImage averaged = Checked(QImage(wide, high, format));
  const qsizetype sourceRowBytes = qsizetype{wide} * factor * 4;
  const int rowsPerBand =
      static_cast<int>(std::max<qsizetype>(1, kBandBytes / (sourceRowBytes * factor)));
  for (int top = 0; top < high; top += rowsPerBand) {
    const int rows = std::min(rowsPerBand, high - top);
    const QImage band =
        Checked(pixels.copy(0, top * factor, wide * factor, rows * factor)
                    .convertToFormat(format)
                    .scaled(wide, rows, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    for (int row = 0; row < rows; ++row) {
      std::memcpy(averaged.scanLine(top + row), band.constScanLine(row),
                  static_cast<size_t>(wide) * 4);
    }
  }
  return averaged;
}

// Brings pixels of fewer than 32 bits to 32 bits, averaging them down first by the
// largest whole factor that keeps them at least `size`.
QImage WidenedTowards(QImage pixels, QSize size, QImage::Format format) {
  const int factor = std::min(pixels.width() / std::max(1, size.width()),
                              pixels.height() / std::max(1, size.height()));
  if (factor >= 2) return AveragedInBands(pixels, factor, format);
  return Checked(std::move(pixels).convertToFormat(format));
}

}  // namespace

QImage ScaledForScreen(QImage pixels, QSize size) {
  const QImage::Format format = PaintFormat(pixels);
  if (pixels.depth() < 32) {
    pixels = WidenedTowards(std::move(pixels), size, format);
  } else if (pixels.depth() == 64) {
    pixels.convertTo(pixels.hasAlphaChannel() ? QImage::Format_RGBA64_Premultiplied
                                              : QImage::Format_RGBX64);
  } else {
    pixels.convertTo(format);
  }
  if (pixels.size() != size) {
    pixels = Checked(pixels.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  }
  pixels.convertTo(format);
  return Checked(std::move(pixels));
}

}  // namespace vistrama
