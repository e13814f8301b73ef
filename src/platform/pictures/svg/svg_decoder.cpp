#include "platform/pictures/svg/svg_decoder.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>
#include <string_view>

#include "platform/picture_limits.h"
#include "platform/pictures/buffers.h"
#include "platform/pictures/svg/svg_text.h"
#include "platform/pictures/whole_file.h"
#include "runtime/failure.h"

namespace vistrama {
namespace {

// Drawings from design tools and maps reach a few megabytes of text and some tens of
// thousands of elements, nested a few dozen deep; Qt SVG parses and draws those within a
// fraction of a second.
constexpr qsizetype kMostFileBytes = qsizetype{16} << 20;
constexpr qsizetype kMostTextBytes = qsizetype{32} << 20;
constexpr int kMostElements = 200'000;
constexpr int kMostDepth = 256;

QSize NaturalSize(const QSvgRenderer& renderer) {
  const QSizeF size = renderer.defaultSize();
  const double width = std::ceil(size.width());
  const double height = std::ceil(size.height());
  if (!(width >= 1 && height >= 1) || width * height > static_cast<double>(kMostPicturePixels)) {
    Raise(FailureNumber::InvalidPicture);
  }
  return QSize(static_cast<int>(width), static_cast<int>(height));
}

}  // namespace

std::optional<DecodedPicture> DecodeSvg(QIODevice& file, const DecodeRequest& request) {
  const std::optional<QByteArray> text = SvgText(WholeFile(file, kMostFileBytes), kMostTextBytes);
  if (!text || !IsTameMarkup(*text, kMostElements, kMostDepth)) {
    Raise(FailureNumber::InvalidPicture);
  }
  QSvgRenderer renderer;
  if (!renderer.load(*text) || !renderer.isValid()) Raise(FailureNumber::InvalidPicture);
  const QSize natural = NaturalSize(renderer);
  QImage pixels = RecycledPicture(request.sizeFor(natural));
  pixels.fill(Qt::black);
  QPainter painter(&pixels);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter, QRectF(pixels.rect()));
  painter.end();
  return DecodedPicture{natural, std::move(pixels)};
}

}  // namespace vistrama
