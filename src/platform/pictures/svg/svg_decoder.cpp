#include "platform/pictures/svg/svg_decoder.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>
#include <string_view>

#include "platform/picture_limits.h"
#include "platform/pictures/buffers.h"
#include "platform/pictures/signature.h"
#include "platform/pictures/svg/svg_text.h"
#include "platform/pictures/whole_file.h"
#include "runtime/failure.h"

namespace vistrama {
namespace {

using namespace std::string_view_literals;

// Drawings from design tools and maps reach a few megabytes of text and some tens of
// thousands of elements, nested a few dozen deep; Qt SVG parses and draws those within a
// fraction of a second.
constexpr qsizetype kMostFileBytes = qsizetype{16} << 20;
constexpr qsizetype kMostTextBytes = qsizetype{32} << 20;
constexpr int kMostElements = 200'000;
constexpr int kMostDepth = 256;

QByteArrayView PastPrologue(QByteArrayView head) {
  if (head.startsWith("\xEF\xBB\xBF")) head = head.sliced(3);
  while (!head.isEmpty() && std::isspace(static_cast<unsigned char>(head.front())) != 0) {
    head = head.sliced(1);
  }
  return head;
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

bool IsSvg(QByteArrayView head) {
  if (HoldsAt(head, 0, "\x1F\x8B"sv)) return true;
  const QByteArrayView text = PastPrologue(head);
  if (!text.startsWith('<')) return false;
  // An XML declaration or a comment may run past the head: such a file is taken as a
  // drawing, and one whose root is no svg element is refused when it is drawn.
  const QByteArray lower = text.toByteArray().toLower();
  return lower.startsWith("<?xml") || lower.startsWith("<!--") ||
         lower.startsWith("<!doctype svg") || lower.contains("<svg");
}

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
