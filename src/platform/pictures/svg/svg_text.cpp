#include "platform/pictures/svg/svg_text.h"

#include <zlib.h>

#include <cstring>

namespace vistrama {
namespace {

constexpr qsizetype kPieceBytes = qsizetype{64} << 10;
constexpr int kGzipWindow = 16 + MAX_WBITS;

bool IsGzip(const QByteArray& file) {
  return file.startsWith("\x1F\x8B");
}

std::optional<QByteArray> Inflated(const QByteArray& file, qsizetype mostBytes) {
  z_stream stream{};
  if (inflateInit2(&stream, kGzipWindow) != Z_OK) return std::nullopt;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(file.constData()));
  stream.avail_in = static_cast<uInt>(file.size());
  QByteArray text;
  int status = Z_OK;
  while (status == Z_OK) {
    if (text.size() > mostBytes) break;
    const qsizetype before = text.size();
    text.resize(before + kPieceBytes);
    stream.next_out = reinterpret_cast<Bytef*>(text.data() + before);
    stream.avail_out = static_cast<uInt>(kPieceBytes);
    status = inflate(&stream, Z_NO_FLUSH);
    text.resize(before + kPieceBytes - static_cast<qsizetype>(stream.avail_out));
  }
  inflateEnd(&stream);
  if (status != Z_STREAM_END || text.size() > mostBytes) return std::nullopt;
  return text;
}

// A forward reader of the markup that stops at the end of the text.
class Cursor {
 public:
  explicit Cursor(QByteArrayView text) : text_(text) {}
  bool AtEnd() const { return at_ >= text_.size(); }
  bool Next(QByteArrayView bytes) const {
    return text_.size() - at_ >= bytes.size() && text_.sliced(at_, bytes.size()) == bytes;
  }
  char Peek(qsizetype ahead = 0) const {
    return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0';
  }
  qsizetype Position() const { return at_; }
  void Skip(qsizetype count) { at_ = std::min(text_.size(), at_ + count); }
  // Past the next `end`; false when the text ends first.
  bool SkipPast(QByteArrayView end) {
    const qsizetype found = text_.indexOf(end, at_);
    if (found < 0) return false;
    at_ = found + end.size();
    return true;
  }

 private:
  QByteArrayView text_;
  qsizetype at_ = 0;
};

// Past a tag's attributes to its closing '>'; whether it closed itself with "/>".
std::optional<bool> SkipTag(Cursor& cursor) {
  char quote = '\0';
  char before = '\0';
  while (!cursor.AtEnd()) {
    const char c = cursor.Peek();
    cursor.Skip(1);
    if (quote != '\0') {
      if (c == quote) quote = '\0';
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return before == '/';
    } else {
      before = c;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<QByteArray> SvgText(const QByteArray& file, qsizetype mostBytes) {
  if (IsGzip(file)) return Inflated(file, mostBytes);
  if (file.size() > mostBytes) return std::nullopt;
  return file;
}

bool IsTameMarkup(QByteArrayView text, int mostElements, int mostDepth) {
  Cursor cursor(text);
  int elements = 0;
  int depth = 0;
  while (!cursor.AtEnd()) {
    if (cursor.Peek() != '<') {
      cursor.Skip(1);
      continue;
    }
    if (cursor.Next("<!--")) {
      if (!cursor.SkipPast("-->")) return false;
    } else if (cursor.Next("<![CDATA[")) {
      if (!cursor.SkipPast("]]>")) return false;
    } else if (cursor.Next("<?")) {
      if (!cursor.SkipPast("?>")) return false;
    } else if (cursor.Next("<!")) {
      // A document type may only name the type: an internal subset declares entities,
      // which expand again on every use.
      const qsizetype start = cursor.Position();
      if (!SkipTag(cursor) || text.sliced(start, cursor.Position() - start).contains('[')) {
        return false;
      }
    } else if (cursor.Peek(1) == '/') {
      if (!SkipTag(cursor) || --depth < 0) return false;
    } else {
      cursor.Skip(1);
      const std::optional<bool> selfClosed = SkipTag(cursor);
      if (!selfClosed || ++elements > mostElements) return false;
      if (!*selfClosed && ++depth > mostDepth) return false;
    }
  }
  return true;
}

}  // namespace vistrama
