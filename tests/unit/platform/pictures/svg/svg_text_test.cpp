#include "platform/pictures/svg/svg_text.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "unit/platform/pictures/crc32.h"

namespace vistrama {
namespace {

using testing::Crc32;

constexpr qsizetype kPiece = qsizetype{64} << 10;

QByteArray Little(std::uint32_t value, int bytes) {
  QByteArray out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

// A gzip member holding `text` in stored (uncompressed) deflate blocks, so that every byte
// of it is where the test says: the header, one block header a 65535 bytes, the trailer.
QByteArray Gzip(const QByteArray& text) {
  QByteArray out("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\xFF", 10);
  qsizetype at = 0;
  do {
    const qsizetype count = std::min<qsizetype>(text.size() - at, 0xFFFF);
    const bool last = at + count == text.size();
    out += static_cast<char>(last ? 1 : 0);
    out += Little(static_cast<std::uint32_t>(count), 2);
    out += Little(static_cast<std::uint32_t>(~count & 0xFFFF), 2);
    out += text.mid(at, count);
    at += count;
  } while (at < text.size());
  out += Little(Crc32(std::string_view(text.constData(), static_cast<size_t>(text.size()))), 4);
  out += Little(static_cast<std::uint32_t>(text.size()), 4);
  return out;
}

QByteArray Utf16Le(const QByteArray& ascii) {
  QByteArray out;
  for (const char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

TEST(SvgText, TakesTheTextAsItIsOrInflatedWithinTheBound) {
  const QByteArray svg("<svg width=\"4\" height=\"3\"/>");
  const QByteArray piece(kPiece, ' ');
  QByteArray badCrc = Gzip(svg);
  badCrc[badCrc.size() - 8] = static_cast<char>(badCrc[badCrc.size() - 8] ^ 1);
  QByteArray badLength = Gzip(svg);
  badLength[badLength.size() - 1] = 1;
  QByteArray badMethod = Gzip(svg);
  badMethod[2] = 7;
  QByteArray unendedName = Gzip(svg).left(10);
  unendedName[3] = 0x08;  // FNAME, and the name never ends
  unendedName += "name";
  const struct {
    const char* what;
    QByteArray file;
    qsizetype mostBytes;
    std::optional<QByteArray> text;
  } cases[] = {
      {"plain", svg, 1000, svg},
      {"plain, exactly the bound", svg, svg.size(), svg},
      {"plain, a byte over the bound", svg, svg.size() - 1, std::nullopt},
      {"empty", "", 0, QByteArray()},
      {"gzip", Gzip(svg), 1000, svg},
      {"gzip of nothing", Gzip(""), 1000, QByteArray()},
      {"gzip, exactly the bound", Gzip(svg), svg.size(), svg},
      {"gzip, a byte over the bound", Gzip(svg), svg.size() - 1, std::nullopt},
      {"gzip, a whole piece exactly the bound", Gzip(piece), kPiece, piece},
      {"gzip, a byte past a whole piece", Gzip(piece + ' '), kPiece, std::nullopt},
      {"gzip inflating to many times the bound", Gzip(piece.repeated(5)), kPiece, std::nullopt},
      {"gzip whose CRC is wrong", badCrc, 1000, std::nullopt},
      {"gzip whose length is wrong", badLength, 1000, std::nullopt},
      {"gzip of another method", badMethod, 1000, std::nullopt},
      {"gzip whose name never ends", unendedName, 1000, std::nullopt},
      {"only the gzip magic", "\x1F\x8B", 1000, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(SvgText(c.file, c.mostBytes), c.text) << c.what;
}

TEST(SvgText, RefusesGzipCutShortAtEveryByte) {
  const QByteArray small = Gzip("<svg>" + QByteArray(300, ' ') + "</svg>");
  for (qsizetype size = 2; size < small.size(); ++size) {
    EXPECT_EQ(SvgText(small.left(size), 1 << 20), std::nullopt) << "cut to " << size;
  }
  // Two stored blocks: cut around the header, each block's header and the trailer.
  const QByteArray large = Gzip("<svg>" + QByteArray(70'000, ' ') + "</svg>");
  for (const qsizetype boundary : {10, 15, 15 + 0xFFFF, 20 + 0xFFFF}) {
    for (qsizetype size = boundary - 2; size <= boundary + 2; ++size) {
      EXPECT_EQ(SvgText(large.left(size), 1 << 20), std::nullopt) << "cut to " << size;
    }
  }
  for (qsizetype size = large.size() - 9; size < large.size(); ++size) {
    EXPECT_EQ(SvgText(large.left(size), 1 << 20), std::nullopt) << "cut to " << size;
  }
}

// Each row reads its markup under its own limits, most of them just what the markup needs,
// so that five groups the scan failed to see would make it refuse.
TEST(IsTameMarkup, CountsElementsAndDepthOutsideWhatHidesMarkup) {
  const QByteArray groups = QByteArray("<g>").repeated(5) + QByteArray("</g>").repeated(5);
  const struct {
    const char* what;
    QByteArray text;
    int mostElements;
    int mostDepth;
    bool tame;
  } cases[] = {
      {"plain", "<svg><g><rect/><rect/></g></svg>", 4, 2, true},
      {"one element too many", "<svg><g><rect/><rect/></g></svg>", 3, 2, false},
      {"one level too deep", "<svg><g><rect/><rect/></g></svg>", 4, 1, false},
      {"self-closed elements do not nest", "<svg>" + QByteArray("<g/>").repeated(9) + "</svg>", 10,
       1, true},
      {"a '/' inside a quoted value does not close", "<svg><g id=\"/\"><rect/></g></svg>", 3, 1,
       false},
      {"a '>' inside a quoted value", "<svg><rect title=\"a > b\"/><rect title='>'/></svg>", 3, 1,
       true},
      {"a '<' inside a quoted value", "<svg><rect title=\"<g><g>\"/></svg>", 2, 1, true},
      {"an end tag without its start", "<svg></svg></svg><g><g>", 10, 10, false},
      {"an end tag first", "</g><svg></svg>", 10, 10, false},
      {"a comment hides markup", "<svg><!-- " + groups + " --></svg>", 1, 1, true},
      {"CDATA hides markup", "<svg><text><![CDATA[" + groups + "]]></text></svg>", 2, 2, true},
      {"an instruction hides markup", "<?xml version=\"1.0\"?><?pi " + groups + "?><svg/>", 1, 1,
       true},
      {"a document type naming only its type",
       "<?xml version=\"1.0\"?><!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
       "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\"><svg/>",
       1, 1, true},
      {"a document type declaring an entity", "<!DOCTYPE svg [<!ENTITY a \"aaaa\">]><svg>&a;</svg>",
       100, 100, false},
      {"an empty internal subset", "<!DOCTYPE svg []><svg/>", 100, 100, false},
      {"a subset past a quoted '>'", "<!DOCTYPE svg SYSTEM \"a>b\" [<!ENTITY a \"b\">]><svg/>", 100,
       100, false},
      {"a document type inside a comment", "<!-- <!DOCTYPE svg [<!ENTITY a \"b\">]> --><svg/>", 1,
       1, true},
      {"a comment never ended", "<svg><!-- " + groups, 100, 100, false},
      {"CDATA never ended", "<svg><![CDATA[ <g> ]]", 100, 100, false},
      {"an instruction never ended", "<?xml version=\"1.0\" <svg/>", 100, 100, false},
      {"a tag never ended", "<svg><rect", 100, 100, false},
      {"a quoted value never ended", "<svg><rect title=\"/>" + groups, 100, 100, false},
      {"a document type never ended", "<!DOCTYPE svg", 100, 100, false},
      {"an end tag never ended", "<svg></svg", 100, 100, false},
      {"a lone '<' at the end", "<svg/><", 100, 100, false},
      {"nothing", "", 0, 0, true},
      {"text only", "a > b", 0, 0, true},
      // XML ends a comment at the first "-->" after its "<!--": "<!-->" and "<!--->" open
      // comments that the "-->" further on ends, and the groups after it are markup. Read
      // as ended at once, the quote in the comment would hide the groups.
      {"a comment whose start looks ended", "<svg><!--> <x ' -->" + groups + "<!-- ' --></svg>",
       100, 3, false},
      {"a comment whose start looks ended by '->'",
       "<svg><!---> <x ' -->" + groups + "<!-- ' --></svg>", 100, 3, false},
      {"the shortest comment", "<svg><!----><g/></svg>", 2, 1, true},
      {"the shortest instruction", "<?x?><svg/>", 1, 1, true},
      {"the shortest CDATA", "<svg><![CDATA[]]><g/></svg>", 2, 1, true},
      // Qt reads these as characters, not bytes: a quote in a comment would hide the
      // groups from a reader of bytes.
      {"UTF-16 with its byte order mark",
       "\xFF\xFE" + Utf16Le("<svg><!-- ' -->" + groups + "<!-- ' --></svg>"), 100, 3, false},
      {"UTF-16 without a byte order mark", Utf16Le("<svg><!-- ' -->" + groups + "<!-- ' --></svg>"),
       100, 3, false},
      {"a NUL byte", QByteArray("<svg>\0</svg>", 12), 100, 100, false},
      {"EBCDIC declared", "<?xml version=\"1.0\" encoding=\"IBM037\"?>\x4C\xA2\xA5\x87\x61\x6E",
       100, 100, false},
      {"Shift_JIS declared", "<?xml version=\"1.0\" encoding='Shift_JIS'?><svg/>", 100, 100, false},
      {"UTF-16 declared", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><svg/>", 100, 100, false},
      {"an encoding declared after a byte order mark",
       "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"IBM037\"?><svg/>", 100, 100, false},
      {"an encoding not quoted", "<?xml version=\"1.0\" encoding=IBM037?><svg/>", 100, 100, false},
      {"UTF-8 declared", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><svg/>", 1, 1, true},
      {"utf-8 declared with spaces", "<?xml version='1.0' encoding = 'utf-8' ?><svg/>", 1, 1, true},
      {"Latin-1 declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><svg>\xE9</svg>", 1, 1,
       true},
      {"Windows-1252 declared", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><svg/>", 1, 1,
       true},
      {"a style sheet instruction", "<?xml-stylesheet href=\"a.css\" encoding=\"x\"?><svg/>", 1, 1,
       true},
      // Qt SVG inflates a text that is gzip itself: the markup it reads is not this text.
      {"gzip again", Gzip("<svg/>"), 100, 100, false},
      {"starting as gzip does", "\x1F\x8B\x08\x08<svg/>", 100, 100, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsTameMarkup(c.text, c.mostElements, c.mostDepth), c.tame) << c.what;
  }
}

TEST(IsTameMarkup, RefusesDeepNestingAndManyElementsInOnePass) {
  const int deep = 1'000'000;
  const QByteArray nested = QByteArray("<g>").repeated(deep) + QByteArray("</g>").repeated(deep);
  EXPECT_FALSE(IsTameMarkup(nested, 2 * deep, 256));
  EXPECT_TRUE(IsTameMarkup(nested, deep, deep));
  EXPECT_FALSE(IsTameMarkup(nested, deep - 1, deep));
  EXPECT_FALSE(IsTameMarkup(QByteArray("<!--").repeated(deep), 10, 10));
  EXPECT_FALSE(IsTameMarkup(QByteArray("<a '").repeated(deep), 10, 10));
}

}  // namespace
}  // namespace vistrama
