#include "platform/pictures/svg/svg_markup.h"

#include <QString>

namespace vistrama {
namespace {

bool IsXmlSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool EndsName(char c) {
  return IsXmlSpace(c) || c == '/' || c == '>' || c == '=';
}

// The code point of a character reference's body ("#38", "#x26"); none for another.
std::optional<char32_t> CodePoint(QByteArrayView body) {
  if (body.size() < 2 || body[0] != '#') return std::nullopt;
  const bool hex = body[1] == 'x';
  const QByteArrayView digits = body.sliced(hex ? 2 : 1);
  if (digits.isEmpty() || digits.size() > 8) return std::nullopt;
  bool ok = false;
  const uint value = digits.toByteArray().toUInt(&ok, hex ? 16 : 10);
  if (!ok || value == 0 || value > 0x10FFFF) return std::nullopt;
  return static_cast<char32_t>(value);
}

}  // namespace

std::optional<MarkupPiece> MarkupReader::Next() {
  if (broken_ || at_ >= text_.size()) return std::nullopt;
  const qsizetype start = at_;
  const auto piece = [&](MarkupPiece::Kind kind, qsizetype end, bool selfClosed = false) {
    at_ = end;
    return MarkupPiece{kind, text_.sliced(start, end - start), selfClosed};
  };
  const auto closedBy = [&](MarkupPiece::Kind kind, qsizetype from,
                            QByteArrayView close) -> std::optional<MarkupPiece> {
    const qsizetype found = text_.indexOf(close, from);
    if (found < 0) {
      broken_ = true;
      return std::nullopt;
    }
    return piece(kind, found + close.size());
  };
  if (text_[start] != '<') {
    const qsizetype next = text_.indexOf('<', start);
    return piece(MarkupPiece::Kind::Text, next < 0 ? text_.size() : next);
  }
  const QByteArrayView rest = text_.sliced(start);
  if (rest.startsWith("<!--")) return closedBy(MarkupPiece::Kind::Comment, start + 4, "-->");
  if (rest.startsWith("<![CDATA[")) return closedBy(MarkupPiece::Kind::CData, start + 9, "]]>");
  if (rest.startsWith("<?")) return closedBy(MarkupPiece::Kind::Instruction, start + 2, "?>");
  // Past the tag's closing '>', stepping over quoted values.
  char quote = '\0';
  char before = '\0';
  for (qsizetype at = start + 1; at < text_.size(); ++at) {
    const char c = text_[at];
    if (quote != '\0') {
      if (c == quote) quote = '\0';
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      if (rest.startsWith("<!")) return piece(MarkupPiece::Kind::Declaration, at + 1);
      if (rest.startsWith("</")) return piece(MarkupPiece::Kind::EndTag, at + 1);
      return piece(MarkupPiece::Kind::StartTag, at + 1, before == '/');
    } else {
      before = c;
    }
  }
  broken_ = true;
  return std::nullopt;
}

QByteArrayView TagName(QByteArrayView tag) {
  qsizetype start = tag.startsWith("</") ? 2 : 1;
  qsizetype end = start;
  while (end < tag.size() && !EndsName(tag[end])) ++end;
  return tag.sliced(start, end - start);
}

QByteArrayView LocalName(QByteArrayView name) {
  const qsizetype colon = name.lastIndexOf(':');
  return colon < 0 ? name : name.sliced(colon + 1);
}

std::optional<std::vector<MarkupAttribute>> TagAttributes(QByteArrayView tag) {
  std::vector<MarkupAttribute> attributes;
  qsizetype at = 1 + TagName(tag).size();
  const auto skipSpace = [&] {
    while (at < tag.size() && IsXmlSpace(tag[at])) ++at;
  };
  while (true) {
    skipSpace();
    if (at >= tag.size() || tag[at] == '/' || tag[at] == '>') return attributes;
    const qsizetype nameStart = at;
    while (at < tag.size() && !EndsName(tag[at])) ++at;
    const QByteArrayView name = tag.sliced(nameStart, at - nameStart);
    skipSpace();
    if (name.isEmpty() || at >= tag.size() || tag[at] != '=') return std::nullopt;
    ++at;
    skipSpace();
    if (at >= tag.size() || (tag[at] != '"' && tag[at] != '\'')) return std::nullopt;
    const qsizetype close = tag.indexOf(tag[at], at + 1);
    if (close < 0) return std::nullopt;
    attributes.push_back(
        {name, tag.sliced(at + 1, close - at - 1), tag.sliced(nameStart, close + 1 - nameStart)});
    at = close + 1;
  }
}

std::optional<QByteArray> AttributeText(QByteArrayView value) {
  QByteArray text;
  text.reserve(value.size());
  for (qsizetype at = 0; at < value.size(); ++at) {
    const char c = value[at];
    if (c != '&') {
      text += IsXmlSpace(c) ? ' ' : c;
      continue;
    }
    const qsizetype end = value.indexOf(';', at);
    if (end < 0) return std::nullopt;
    const QByteArrayView body = value.sliced(at + 1, end - at - 1);
    at = end;
    if (body == "amp") {
      text += '&';
    } else if (body == "lt") {
      text += '<';
    } else if (body == "gt") {
      text += '>';
    } else if (body == "quot") {
      text += '"';
    } else if (body == "apos") {
      text += '\'';
    } else if (const std::optional<char32_t> code = CodePoint(body)) {
      text += QString::fromUcs4(&*code, 1).toUtf8();
    } else {
      return std::nullopt;
    }
  }
  return text;
}

}  // namespace vistrama
