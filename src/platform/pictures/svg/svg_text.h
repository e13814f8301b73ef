#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace vistrama {

// The text of an SVG file: as it is, or inflated from gzip; none when it is more than
// `mostBytes` or the gzip stream is damaged or cut short.
std::optional<QByteArray> SvgText(const QByteArray& file, qsizetype mostBytes);

// Whether the markup is one that Qt SVG may parse in bounded time and memory: no entity
// declared, at most `mostElements` elements, nested at most `mostDepth` deep. A single
// pass over the bytes that understands comments, CDATA, processing instructions and
// quoted attribute values; so a text that Qt would not read byte for byte as ASCII
// (gzip again, a NUL byte as UTF-16 has, an encoding declared other than UTF-8, ASCII,
// ISO 8859 or Windows-125x) is not tame.
bool IsTameMarkup(QByteArrayView text, int mostElements, int mostDepth);

// The bytes of text that Qt SVG lays out glyph by glyph each time it draws: the character
// data inside text, tspan, textArea and textPath elements, white space aside. Of tame
// markup.
qsizetype LaidOutTextBytes(QByteArrayView markup);

}  // namespace vistrama
