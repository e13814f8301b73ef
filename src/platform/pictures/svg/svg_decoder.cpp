#include "platform/pictures/svg/svg_decoder.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "platform/picture_limits.h"
#include "platform/pictures/buffers.h"
#include "platform/pictures/svg/svg_inline_pictures.h"
#include "platform/pictures/svg/svg_references.h"
#include "platform/pictures/svg/svg_text.h"
#include "platform/pictures/svg/svg_work.h"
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

// Qt lays text out again each time it draws it, at some microseconds a glyph, before the
// drawing's work can be measured: a map's few thousand labels pass.
constexpr qsizetype kMostLaidOutText = qsizetype{64} << 10;

// Each picture inside a drawing is decoded and encoded again before Qt parses it, some
// tens of microseconds even for the smallest: a sheet of icons holds some dozens.
constexpr int kMostInlinePictures = 1000;

// The most work a drawing may take, in nanoseconds of drawing on one core of a small
// machine as DrawingWork prices it, which the real drawing takes at most about 1.4 times:
// some 200 translucent layers over the whole of a 1920 x 1080 canvas, or a map of 10,000
// shapes, roads and labels, drawn in well under a second (bench/svg_drawing_work_bench).
constexpr std::int64_t kMostDrawingWork = std::int64_t{400} << 20;

void Parse(QSvgRenderer& renderer, const std::optional<QByteArray>& markup) {
  if (!markup || !renderer.load(*markup) || !renderer.isValid()) {
    Raise(FailureNumber::InvalidPicture);
  }
}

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
  QSvgRenderer renderer;
  QSize natural;
  QSize drawn;
  {
    const std::optional<QByteArray> text = SvgText(WholeFile(file, kMostFileBytes), kMostTextBytes);
    if (!text || !IsTameMarkup(*text, kMostElements, kMostDepth) ||
        LaidOutTextBytes(*text) > kMostLaidOutText) {
      Raise(FailureNumber::InvalidPicture);
    }
    // The drawing's size, which its inline pictures are decoded for, comes from Qt: the
    // drawing is parsed first without them.
    Parse(renderer, SelfContainedMarkup(*text, [](QByteArrayView) { return QByteArray(); }));
    natural = NaturalSize(renderer);
    drawn = request.sizeFor(natural);
    if (const int count = InlinePictureCount(*text); count > 0) {
      if (count > kMostInlinePictures) Raise(FailureNumber::InvalidPicture);
      InlinePictures pictures(drawn, count);
      Parse(renderer,
            SelfContainedMarkup(*text, [&](QByteArrayView url) { return pictures.Drawn(url); }));
    }
  }
  if (DrawingWork(renderer, drawn) > kMostDrawingWork) Raise(FailureNumber::InvalidPicture);
  QImage pixels = RecycledPicture(drawn);
  pixels.fill(Qt::black);
  QPainter painter(&pixels);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter, QRectF(pixels.rect()));
  painter.end();
  return DecodedPicture{natural, std::move(pixels)};
}

}  // namespace vistrama
