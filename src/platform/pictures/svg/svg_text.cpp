#include "platform/pictures/svg/svg_text.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/pictures/svg/svg_markup.h"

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

bool IsXmlSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Whether `name` is an encoding in which every byte below 0x80 is its ASCII character, as
// this reader takes them: UTF-8, ASCII, and the ISO 8859 and Windows-125x code pages.
bool IsAsciiEncoding(QByteArrayView name) {
  const QByteArray lower = name.toByteArray().toLower();
  if (lower == "utf-8" || lower == "utf8" || lower == "us-ascii" || lower == "ascii") {
    return true;
  }
  for (const QByteArrayView family : {QByteArrayView("iso-8859-"), QByteArrayView("windows-125")}) {
    if (lower.size() > family.size() && lower.startsWith(family) &&
        std::all_of(lower.cbegin() + family.size(), lower.cend(),
                    [](char c) { return c >= '0' && c <= '9'; })) {
      return true;
    }
  }
  return false;
}

// Whether a processing instruction, from its "<?" to its "?>", is an XML declaration of
// an encoding other than those, or one it cannot tell: Qt reads the text by that
// encoding's characters (EBCDIC has its '<' in another byte, Shift_JIS a ']' in the
// second byte of a character).
bool DeclaresOtherEncoding(QByteArrayView instruction) {
  if (instruction.size() < 6 || instruction.first(5).compare("<?xml", Qt::CaseInsensitive) != 0 ||
      !IsXmlSpace(instruction[5])) {
    return false;
  }
  const qsizetype named = instruction.indexOf("encoding");
  if (named < 0) return false;
  qsizetype at = named + 8;
  const auto skipSpace = [&] {
    while (at < instruction.size() && IsXmlSpace(instruction[at])) ++at;
  };
  skipSpace();
  if (at >= instruction.size() || instruction[at] != '=') return true;
  ++at;
  skipSpace();
  if (at >= instruction.size() || (instruction[at] != '"' && instruction[at] != '\'')) return true;
  const qsizetype end = instruction.indexOf(instruction[at], at + 1);
  if (end < 0) return true;
  return !IsAsciiEncoding(instruction.sliced(at + 1, end - at - 1));
}

}  // namespace

std::optional<QByteArray> SvgText(const QByteArray& file, qsizetype mostBytes) {
  if (IsGzip(file)) return Inflated(file, mostBytes);
  if (file.size() > mostBytes) return std::nullopt;
  return file;
}

bool IsTameMarkup(QByteArrayView text, int mostElements, int mostDepth) {
  // Qt SVG inflates a text that is gzip, and reads UTF-16 and UTF-32 (whose ASCII
  // characters each hold a NUL byte) by their characters: neither is the markup read here.
  if (text.startsWith("\x1F\x8B") || text.contains('\0')) return false;
  MarkupReader reader(text);
  int elements = 0;
  int depth = 0;
  while (const std::optional<MarkupPiece> piece = reader.Next()) {
    switch (piece->kind) {
      case MarkupPiece::Kind::Instruction:
        if (DeclaresOtherEncoding(piece->bytes)) return false;
        break;
      case MarkupPiece::Kind::Declaration:
        // A document type may only name the type: an internal subset declares entities,
        // which expand again on every use.
        if (piece->bytes.contains('[')) return false;
        break;
      case MarkupPiece::Kind::EndTag:
        if (--depth < 0) return false;
        break;
      case MarkupPiece::Kind::StartTag:
        if (++elements > mostElements) return false;
        if (!piece->selfClosed && ++depth > mostDepth) return false;
        break;
      default:
        break;
    }
  }
  return !reader.Broken();
}

qsizetype LaidOutTextBytes(QByteArrayView markup) {
  MarkupReader reader(markup);
  std::vector<bool> inText{false};
  qsizetype bytes = 0;
  while (const std::optional<MarkupPiece> piece = reader.Next()) {
    switch (piece->kind) {
      case MarkupPiece::Kind::StartTag:
        if (!piece->selfClosed) {
          const QByteArrayView name = LocalName(TagName(piece->bytes));
          inText.push_back(inText.back() || name == "text" || name == "tspan" ||
                           name == "textArea" || name == "textPath");
        }
        break;
      case MarkupPiece::Kind::EndTag:
        if (inText.size() > 1) inText.pop_back();
        break;
      case MarkupPiece::Kind::Text:
      case MarkupPiece::Kind::CData:
        if (inText.back()) {
          bytes += std::count_if(piece->bytes.begin(), piece->bytes.end(),
                                 [](char c) { return !IsXmlSpace(c); });
        }
        break;
      default:
        break;
    }
  }
  return bytes;
}

}  // namespace vistrama
