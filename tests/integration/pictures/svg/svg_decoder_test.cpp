#include "platform/pictures/svg/svg_decoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QByteArray>
#include <QColor>
#include <string>

#include "integration/pictures/decoder_probe.h"

namespace vistrama {
namespace {

using testing::DecodeCase;
using testing::FileCase;
using testing::kMarkedProbes;

// The marked picture as a drawing on a 400 x 300 canvas, sized as `size` says.
QByteArray MarkedDrawing(const char* size) {
  return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" ") + size +
         "><rect width=\"400\" height=\"300\" fill=\"blue\"/>"
         "<rect width=\"200\" height=\"300\" fill=\"red\"/>"
         "<rect width=\"400\" height=\"37\" fill=\"white\"/></svg>";
}

QByteArray Gzipped(const QByteArray& text) {
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  QByteArray out(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(text.size()))),
                 '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.constData()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(static_cast<qsizetype>(stream.total_out));
  deflateEnd(&stream);
  return out;
}

QByteArray BillionLaughs() {
  QByteArray entities = "<!ENTITY l0 \"ha\">";
  for (int i = 1; i < 10; ++i) {
    QByteArray uses;
    for (int j = 0; j < 10; ++j) uses += "&l" + QByteArray::number(i - 1) + ";";
    entities += "<!ENTITY l" + QByteArray::number(i) + " \"" + uses + "\">";
  }
  return "<?xml version=\"1.0\"?><!DOCTYPE svg [" + entities +
         "]><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
         "<text>&l9;</text></svg>";
}

QByteArray NestedGroups(int depth) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">" +
         QByteArray("<g>").repeated(depth) + QByteArray("</g>").repeated(depth) + "</svg>";
}

TEST(SvgSignatureTest, FindsTheSvgElementPastThePrologue) {
  EXPECT_TRUE(testing::Recognises("svg", MarkedDrawing("")));
  EXPECT_TRUE(testing::Recognises("svg", "\xEF\xBB\xBF\n <?xml version=\"1.0\"?><!-- a --><svg>"));
  EXPECT_TRUE(
      testing::Recognises("svg", "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"x.dtd\">"));
  EXPECT_TRUE(testing::Recognises("svg", Gzipped(MarkedDrawing(""))));
  EXPECT_TRUE(
      testing::Recognises("svg", "<?xml version=\"1.0\"?>" + QByteArray(5000, ' ') + "<svg>"));
  EXPECT_FALSE(testing::Recognises("svg", "<html><body>svg</body></html>"));
  EXPECT_FALSE(testing::Recognises("svg", "x<svg>"));
}

class SvgDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(SvgDecodeTest, DrawsAtTheDrawnSizeOnBlack) {
  testing::ExpectDecodedAsInRow(DecodeSvg, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Drawings, SvgDecodeTest,
    ::testing::Values(DecodeCase{"sized_by_width_and_height_scaled",
                                 [] { return MarkedDrawing("width=\"400\" height=\"300\""); },
                                 {200, 150},
                                 {400, 300},
                                 {200, 150},
                                 kMarkedProbes},
                      DecodeCase{
                          "sized_by_its_view_box_after_a_prologue",
                          [] {
                            return "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- drawn by hand -->\n" +
                                   MarkedDrawing("viewBox=\"0 0 400 300\"");
                          },
                          {800, 600},
                          {400, 300},
                          {400, 300},
                          kMarkedProbes},
                      DecodeCase{"svgz_larger_than_its_view_box",
                                 [] {
                                   return Gzipped(MarkedDrawing(
                                       "width=\"1600\" height=\"1200\" viewBox=\"0 0 400 300\""));
                                 },
                                 {800, 600},
                                 {1600, 1200},
                                 {800, 600},
                                 kMarkedProbes},
                      DecodeCase{"transparent_parts_black",
                                 [] {
                                   return QByteArray(
                                       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"90\" "
                                       "height=\"30\"><rect width=\"30\" height=\"30\" "
                                       "fill=\"red\"/></svg>");
                                 },
                                 {90, 30},
                                 {90, 30},
                                 {90, 30},
                                 {{0.15, 0.5, Qt::red}, {0.8, 0.5, Qt::black}}}),
    [](const auto& info) { return std::string(info.param.name); });

class SvgFailureTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(SvgFailureTest, RaisesInvalidPicture) {
  testing::ExpectInvalidPicture(DecodeSvg, GetParam().file());
}

INSTANTIATE_TEST_SUITE_P(
    Files, SvgFailureTest,
    ::testing::Values(
        FileCase{"billion_laughs", BillionLaughs},
        FileCase{"million_nested_groups", [] { return NestedGroups(1'000'000); }},
        FileCase{"other_markup",
                 [] { return QByteArray("<?xml version=\"1.0\"?><html><p/></html>"); }},
        FileCase{"cut_short",
                 [] { return MarkedDrawing("width=\"400\" height=\"300\"").left(90); }},
        FileCase{"gzip_cut_short",
                 [] {
                   return testing::FirstTwoThirds(
                       Gzipped(MarkedDrawing("width=\"4\" height=\"3\"")));
                 }},
        FileCase{"gzip_inflating_past_the_bound",
                 [] {
                   return Gzipped("<svg width=\"4\" height=\"3\">" + QByteArray(40 << 20, ' ') +
                                  "</svg>");
                 }},
        FileCase{"claiming_100000_square",
                 [] { return MarkedDrawing("width=\"100000\" height=\"100000\""); }}),
    [](const auto& info) { return std::string(info.param.name); });

class SvgBombTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(SvgBombTest, RefusedWithinMemoryAndTime) {
  testing::ExpectBombDefused(DecodeSvg, GetParam().file(), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Files, SvgBombTest,
                         ::testing::Values(FileCase{"billion_laughs", BillionLaughs},
                                           FileCase{"million_nested_groups",
                                                    [] { return NestedGroups(1'000'000); }}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vistrama
