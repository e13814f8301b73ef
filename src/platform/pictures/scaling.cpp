#include "platform/pictures/scaling.h"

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

// Averages every `across` x `down` block into one pixel of `format`, a few rows at a
// time, so that only one band is ever held in `format` at full size.
QImage AveragedInBands(const QImage& pixels, int across, int down, QImage::Format format) {
  const int wide = pixels.width() / across;
  const int high = pixels.height() / down;
  QImage averaged = Checked(QImage(wide, high, format));
  const qsizetype sourceRowBytes = qsizetype{wide} * across * 4;
  const int rowsPerBand =
      static_cast<int>(std::max<qsizetype>(1, kBandBytes / (sourceRowBytes * down)));
  for (int top = 0; top < high; top += rowsPerBand) {
    const int rows = std::min(rowsPerBand, high - top);
    const QImage band =
        Checked(pixels.copy(0, top * down, wide * across, rows * down)
                    .convertToFormat(format)
                    .scaled(wide, rows, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    for (int row = 0; row < rows; ++row) {
      std::memcpy(averaged.scanLine(top + row), band.constScanLine(row),
                  static_cast<size_t>(wide) * 4);
    }
  }
  return averaged;
}

// Brings pixels of fewer than 32 bits to 32 bits, averaging them down first, on each axis
// by the largest whole factor that keeps them at least `size`. Averaged so, they are
// less than twice `size` on either side: Qt's smooth scaling goes wrong (and may crash)
// when it scales down to a side of 2^17 pixels or more, which a picture that is far
// longer than wide would otherwise ask of it.
QImage WidenedTowards(QImage pixels, QSize size, QImage::Format format) {
  const int across = std::max(1, pixels.width() / std::max(1, size.width()));
  const int down = std::max(1, pixels.height() / std::max(1, size.height()));
  if (across >= 2 || down >= 2) return AveragedInBands(pixels, across, down, format);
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
