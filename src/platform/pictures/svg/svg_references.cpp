#include "platform/pictures/svg/svg_references.h"

#include <vector>

#include "platform/pictures/svg/svg_markup.h"

namespace vistrama {
namespace {

constexpr QByteArrayView kXlinkNamespace = "http://www.w3.org/1999/xlink";

bool IsLink(const MarkupAttribute& attribute) {
  return LocalName(attribute.name) == "href";
}

bool IsImage(QByteArrayView tag) {
  return LocalName(TagName(tag)) == "image";
}

// The picture of an image element: its href, else its xlink:href, as the XML reader
// gives it; none for an image without one.
std::optional<QByteArray> ImageSource(const std::vector<MarkupAttribute>& attributes) {
  std::optional<QByteArray> source;
  for (const MarkupAttribute& attribute : attributes) {
    if (attribute.name == "href" || (attribute.name == "xlink:href" && !source)) {
      source = AttributeText(attribute.value);
      if (attribute.name == "href") break;
    }
  }
  if (source) *source = source->trimmed();
  return source;
}

bool IsDataUrl(const std::optional<QByteArray>& source) {
  return source && source->left(5).toLower() == "data:";
}

bool PointsIntoTheDrawing(QByteArrayView value) {
  const std::optional<QByteArray> text = AttributeText(value);
  return text && text->trimmed().startsWith('#');
}

// The start tag without the links that leave the drawing, or, for an image, without any
// link but the picture that `inlinePicture` makes of its data URL.
std::optional<QByteArray> SelfContainedTag(QByteArrayView tag,
                                           const InlinePictureRule& inlinePicture) {
  const std::optional<std::vector<MarkupAttribute>> attributes = TagAttributes(tag);
  if (!attributes) return std::nullopt;
  const bool image = IsImage(tag);
  QByteArray picture;
  if (image) {
    const std::optional<QByteArray> source = ImageSource(*attributes);
    if (IsDataUrl(source)) picture = inlinePicture(*source);
  }
  QByteArray out = "<" + TagName(tag).toByteArray();
  bool declaresXlink = false;
  for (const MarkupAttribute& attribute : *attributes) {
    if (IsLink(attribute) && (image || !PointsIntoTheDrawing(attribute.value))) continue;
    if (attribute.name == "xmlns:xlink") declaresXlink = true;
    out += ' ' + attribute.whole.toByteArray();
  }
  if (!picture.isEmpty()) {
    if (!declaresXlink) out += " xmlns:xlink=\"" + kXlinkNamespace.toByteArray() + '"';
    out += " xlink:href=\"" + picture + '"';
  }
  out += tag.endsWith("/>") ? "/>" : ">";
  return out;
}

bool IsXmlDeclaration(QByteArrayView instruction) {
  return instruction.size() > 5 && instruction.startsWith("<?xml") &&
         (instruction[5] == ' ' || instruction[5] == '\t' || instruction[5] == '\r' ||
          instruction[5] == '\n');
}

}  // namespace

int InlinePictureCount(QByteArrayView markup) {
  MarkupReader reader(markup);
  int count = 0;
  while (const std::optional<MarkupPiece> piece = reader.Next()) {
    if (piece->kind != MarkupPiece::Kind::StartTag || !IsImage(piece->bytes)) continue;
    const std::optional<std::vector<MarkupAttribute>> attributes = TagAttributes(piece->bytes);
    if (attributes && IsDataUrl(ImageSource(*attributes))) ++count;
  }
  return count;
}

std::optional<QByteArray> SelfContainedMarkup(QByteArrayView markup,
                                              const InlinePictureRule& inlinePicture) {
  MarkupReader reader(markup);
  QByteArray out;
  out.reserve(markup.size());
  while (const std::optional<MarkupPiece> piece = reader.Next()) {
    if (piece->kind == MarkupPiece::Kind::Instruction) {
      if (IsXmlDeclaration(piece->bytes)) out += piece->bytes;
    } else if (piece->kind == MarkupPiece::Kind::StartTag) {
      const std::optional<QByteArray> tag = SelfContainedTag(piece->bytes, inlinePicture);
      if (!tag) return std::nullopt;
      out += *tag;
    } else {
      out += piece->bytes;
    }
  }
  if (reader.Broken()) return std::nullopt;
  return out;
}

}  // namespace vistrama
