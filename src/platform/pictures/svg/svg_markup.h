#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>
#include <vector>

namespace vistrama {

// One piece of an SVG's markup: the bytes from its '<' to its '>', or text between tags.
struct MarkupPiece {
  enum class Kind { Text, Comment, CData, Instruction, Declaration, StartTag, EndTag };
  Kind kind;
  QByteArrayView bytes;
  // A start tag that ends with "/>".
  bool selfClosed = false;
};

// Reads markup byte by byte, as ASCII, piece after piece: the pieces together are the
// whole text. Each ends at the first end after its start ("<!-->" does not end a
// comment), and a tag's '>' inside a quoted attribute value does not end it.
class MarkupReader {
 public:
  explicit MarkupReader(QByteArrayView text) : text_(text) {}

  // The next piece; none at the end of the text, or where a piece is not closed before
  // it (then Broken()).
  std::optional<MarkupPiece> Next();
  bool Broken() const { return broken_; }

 private:
  QByteArrayView text_;
  qsizetype at_ = 0;
  bool broken_ = false;
};

// An attribute of a start tag: its qualified name, its value between the quotes (with
// references as written), and the whole of it from its name to its closing quote.
struct MarkupAttribute {
  QByteArrayView name;
  QByteArrayView value;
  QByteArrayView whole;
};

// The qualified name of a start or end tag ("svg:image").
QByteArrayView TagName(QByteArrayView tag);

// A qualified name without its prefix ("image").
QByteArrayView LocalName(QByteArrayView name);

// The attributes of a start tag; none where one has no quoted value.
std::optional<std::vector<MarkupAttribute>> TagAttributes(QByteArrayView tag);

// An attribute value as the XML reader gives it: character references and the five
// predefined entities replaced, and each tab, line feed and carriage return a space;
// none for a reference that is not one of those.
std::optional<QByteArray> AttributeText(QByteArrayView value);

}  // namespace vistrama
