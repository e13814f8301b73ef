#include "platform/pictures/svg/svg_decoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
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

// A PNG of `width` x `height` black pixels, compressed row by row so that no copy of the
// whole picture is made.
QByteArray PlainPng(int width, int height) {
  const auto chunk = [](const char* kind, const QByteArray& data) {
    QByteArray bytes;
    const auto be32 = [&bytes](quint32 value) {
      for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(value >> shift);
    };
    be32(static_cast<quint32>(data.size()));
    const QByteArray body = kind + data;
    bytes += body;
    be32(static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef*>(body.constData()),
                                    static_cast<uInt>(body.size()))));
    return bytes;
  };
  QByteArray header(13, '\0');
  for (int i = 0; i < 4; ++i) {
    header[i] = static_cast<char>(width >> (24 - 8 * i));
    header[4 + i] = static_cast<char>(height >> (24 - 8 * i));
  }
  header[8] = 8;
  header[9] = 2;
  z_stream stream{};
  EXPECT_EQ(deflateInit(&stream, 1), Z_OK);
  QByteArray row(width * 3 + 1, '\0');
  QByteArray data;
  QByteArray piece(1 << 16, '\0');
  for (int y = 0; y <= height; ++y) {
    stream.next_in = reinterpret_cast<Bytef*>(row.data());
    stream.avail_in = y < height ? static_cast<uInt>(row.size()) : 0;
    const int flush = y < height ? Z_NO_FLUSH : Z_FINISH;
    do {
      stream.next_out = reinterpret_cast<Bytef*>(piece.data());
      stream.avail_out = static_cast<uInt>(piece.size());
      deflate(&stream, flush);
      data += piece.left(piece.size() - static_cast<qsizetype>(stream.avail_out));
    } while (stream.avail_out == 0);
  }
  deflateEnd(&stream);
  return "\x89PNG\r\n\x1a\n" + chunk("IHDR", header) + chunk("IDAT", data) + chunk("IEND", {});
}

QByteArray Encoded(const QImage& picture, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, format);
  return bytes;
}

QImage Filled(QSize size, QColor colour) {
  QImage picture(size, QImage::Format_RGB32);
  picture.fill(colour);
  return picture;
}

// A 400 x 300 drawing on blue that holds `body` over its top left corner.
QByteArray OnBlue(const QByteArray& body) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
         "width=\"400\" height=\"300\"><rect width=\"400\" height=\"300\" fill=\"blue\"/>" +
         body + "</svg>";
}

// An image element over the top left 100 x 100 showing `source`.
QByteArray ImageOf(const QByteArray& source, const char* link = "xlink:href") {
  return QByteArray("<image x=\"0\" y=\"0\" width=\"100\" height=\"100\" ") + link + "=\"" +
         source + "\"/>";
}

QByteArray DataUrl(const char* type, const QByteArray& bytes) {
  return QByteArray("data:") + type + ";base64," + bytes.toBase64();
}

// A drawing of a 7000 x 7000 picture inside, `count` times over: 187 MiB each at full
// size.
QByteArray LargeInlinePictures(int count) {
  static const QByteArray image = ImageOf(DataUrl("image/png", PlainPng(7000, 7000)));
  return OnBlue(image.repeated(count));
}

// As a design tool or a map exports them: a background, `shapes` small polygons with thin
// borders and winding roads of short segments, and a label for every twentieth.
QByteArray MapLike(int shapes) {
  QRandomGenerator random(11);
  const auto at = [&](double most) { return random.bounded(most); };
  QByteArray body =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1920\" height=\"1080\">"
      "<rect width=\"1920\" height=\"1080\" fill=\"#cde\"/>";
  for (int i = 0; i < shapes; ++i) {
    double x = at(1920);
    double y = at(1080);
    QByteArray points;
    double turn = at(2 * M_PI);
    for (int k = 0; k < 8; ++k) {
      points += QByteArray::number(x) + ',' + QByteArray::number(y) + ' ';
      turn += i % 2 == 0 ? M_PI / 4 : at(1) - 0.5;
      x += (i % 2 == 0 ? 6 : 20) * std::cos(turn);
      y += (i % 2 == 0 ? 6 : 20) * std::sin(turn);
    }
    body += i % 2 == 0 ? "<polygon fill=\"#9c6\" stroke=\"#333\" stroke-width=\"0.5\" points=\"" +
                             points + "\"/>"
                       : "<polyline fill=\"none\" stroke=\"#fa0\" stroke-width=\"2\" points=\"" +
                             points + "\"/>";
    if (i % 20 == 0) {
      body += "<text x=\"" + QByteArray::number(x) + "\" y=\"" + QByteArray::number(y) +
              "\" font-size=\"9\">Place " + QByteArray::number(i) + "</text>";
    }
  }
  return body + "</svg>";
}

QByteArray TranslucentLayers(int count) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1920\" height=\"1080\">" +
         QByteArray("<rect width=\"1920\" height=\"1080\" fill=\"red\" opacity=\"0.01\"/>")
             .repeated(count) +
         "</svg>";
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
    ::testing::Values(
        DecodeCase{"sized_by_width_and_height_scaled",
                   [] { return MarkedDrawing("width=\"400\" height=\"300\""); },
                   {200, 150},
                   {400, 300},
                   {200, 150},
                   kMarkedProbes},
        DecodeCase{"sized_by_its_view_box_after_a_prologue",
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
                     return Gzipped(
                         MarkedDrawing("width=\"1600\" height=\"1200\" viewBox=\"0 0 400 300\""));
                   },
                   {800, 600},
                   {1600, 1200},
                   {800, 600},
                   kMarkedProbes},
        DecodeCase{"inline_png",
                   [] {
                     return OnBlue(
                         ImageOf(DataUrl("image/png", Encoded(Filled({40, 40}, Qt::red), "PNG"))));
                   },
                   {400, 300},
                   {400, 300},
                   {400, 300},
                   {{0.125, 0.17, Qt::red}, {0.75, 0.5, Qt::blue}}},
        DecodeCase{"inline_jpeg_by_href_in_svgz",
                   [] {
                     return Gzipped(OnBlue(
                         ImageOf(DataUrl("image/jpeg", Encoded(Filled({40, 40}, Qt::red), "JPEG")),
                                 "href")));
                   },
                   {400, 300},
                   {400, 300},
                   {400, 300},
                   {{0.125, 0.17, Qt::red}, {0.75, 0.5, Qt::blue}}},
        DecodeCase{"inline_7000_square_png_scaled_to_its_share",
                   [] { return LargeInlinePictures(1); },
                   {400, 300},
                   {400, 300},
                   {400, 300},
                   {{0.125, 0.17, Qt::black}, {0.75, 0.5, Qt::blue}}},
        DecodeCase{"inline_picture_of_another_format_left_out",
                   [] {
                     return OnBlue(
                         ImageOf(DataUrl("image/bmp", Encoded(Filled({40, 40}, Qt::red), "BMP"))));
                   },
                   {400, 300},
                   {400, 300},
                   {400, 300},
                   {{0.125, 0.17, Qt::blue}, {0.75, 0.5, Qt::blue}}},
        DecodeCase{"inline_bytes_of_no_picture_left_out",
                   [] { return OnBlue(ImageOf("data:image/png;base64,AAAA")); },
                   {400, 300},
                   {400, 300},
                   {400, 300},
                   {{0.125, 0.17, Qt::blue}, {0.75, 0.5, Qt::blue}}},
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

// A drawing that names a file or a URL: what it names would paint the top left corner
// red, or a style sheet would, where its marker is black.
struct OutsideCase {
  const char* name;
  std::function<QByteArray(const QByteArray& folder)> drawing;
  QColor corner;
};

void PrintTo(const OutsideCase& c, std::ostream* out) {
  *out << c.name;
}

class SvgOutsideTest : public ::testing::TestWithParam<OutsideCase> {
 protected:
  static void SetUpTestSuite() {
    folder_ = new QTemporaryDir;
    const auto write = [](const char* name, const QByteArray& bytes) {
      QFile file(folder_->filePath(name));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(bytes);
    };
    write("red.png", Encoded(Filled({40, 40}, Qt::red), "PNG"));
    write("red.css", "rect.marker { fill: red }");
    write("other.svg",
          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"300\">"
          "<rect id=\"r\" width=\"100\" height=\"100\" fill=\"red\"/></svg>");
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }

  static QTemporaryDir* folder_;
};

QTemporaryDir* SvgOutsideTest::folder_ = nullptr;

TEST_P(SvgOutsideTest, DrawsWithoutWhatItNames) {
  // A relative path would be read from the current folder.
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(folder_->path()));
  const QByteArray drawing = GetParam().drawing(folder_->path().toUtf8());
  for (const QByteArray& file : {drawing, Gzipped(drawing)}) {
    SCOPED_TRACE(file.startsWith("\x1F\x8B") ? "SVGZ" : "SVG");
    const auto picture = testing::DecodedFrom(DecodeSvg, file, {400, 300});
    ASSERT_TRUE(picture.has_value());
    testing::ExpectProbes(picture->pixels,
                          {{0.125, 0.17, GetParam().corner}, {0.75, 0.5, Qt::blue}});
  }
  QDir::setCurrent(before);
}

const QByteArray kMarker = "<rect class=\"marker\" width=\"100\" height=\"100\"/>";

INSTANTIATE_TEST_SUITE_P(
    Files, SvgOutsideTest,
    ::testing::Values(
        OutsideCase{"image_by_absolute_path",
                    [](const QByteArray& folder) { return OnBlue(ImageOf(folder + "/red.png")); },
                    Qt::blue},
        OutsideCase{
            "image_by_absolute_path_in_href",
            [](const QByteArray& folder) { return OnBlue(ImageOf(folder + "/red.png", "href")); },
            Qt::blue},
        OutsideCase{"image_by_path_in_character_references",
                    [](const QByteArray& folder) {
                      return OnBlue(ImageOf(QByteArray(folder + "/red.png").replace("/", "&#47;")));
                    },
                    Qt::blue},
        OutsideCase{"image_by_relative_path",
                    [](const QByteArray&) { return OnBlue(ImageOf("red.png")); }, Qt::blue},
        OutsideCase{"image_by_file_url",
                    [](const QByteArray& folder) {
                      return OnBlue(ImageOf("file://" + folder + "/red.png"));
                    },
                    Qt::blue},
        OutsideCase{"image_by_http_url",
                    [](const QByteArray&) { return OnBlue(ImageOf("http://127.0.0.1:9/red.png")); },
                    Qt::blue},
        OutsideCase{"use_of_an_element_of_another_file",
                    [](const QByteArray& folder) {
                      return OnBlue("<use xlink:href=\"" + folder + "/other.svg#r\"/>");
                    },
                    Qt::blue},
        OutsideCase{"css_url_of_a_picture",
                    [](const QByteArray& folder) {
                      return OnBlue("<rect width=\"100\" height=\"100\" style=\"fill:url(" +
                                    folder + "/red.png)\"/>");
                    },
                    Qt::blue},
        OutsideCase{"css_import",
                    [](const QByteArray& folder) {
                      return OnBlue("<style>@import url(" + folder + "/red.css);</style>" +
                                    kMarker);
                    },
                    Qt::black},
        OutsideCase{"xml_stylesheet_instruction",
                    [](const QByteArray& folder) {
                      return "<?xml version=\"1.0\"?><?xml-stylesheet type=\"text/css\" href=\"" +
                             folder + "/red.css\"?>" + OnBlue(kMarker);
                    },
                    Qt::black}),
    [](const auto& info) { return std::string(info.param.name); });

// A drawing within or over its bounds, decoded in a process of its own at 1920 x 1080:
// the failure it gives (0 for none), under 300 MB however much it claims.
struct BudgetCase {
  const char* name;
  std::function<QByteArray()> file;
  int failure;
};

void PrintTo(const BudgetCase& c, std::ostream* out) {
  *out << c.name;
}

class SvgBudgetBombTest : public ::testing::TestWithParam<BudgetCase> {};

TEST_P(SvgBudgetBombTest, ShownOrRefusedWithinMemory) {
  const QByteArray file = GetParam().file();
  const testing::ChildDecode outcome = testing::DecodedInChild(DecodeSvg, file, {1920, 1080});
  std::printf("%s (%lld bytes): failure %d, %dx%d, peak %lld MB, %.3f s\n", GetParam().name,
              static_cast<long long>(file.size()), outcome.failure, outcome.wide, outcome.high,
              static_cast<long long>(outcome.peakKb / 1024), outcome.seconds);
  EXPECT_EQ(outcome.failure, GetParam().failure);
  EXPECT_LT(outcome.peakKb, testing::kMostPeakKb);
}

constexpr int kRefused = static_cast<int>(FailureNumber::InvalidPicture);

INSTANTIATE_TEST_SUITE_P(
    Files, SvgBudgetBombTest,
    ::testing::Values(
        BudgetCase{"inline_7000_square_png", [] { return LargeInlinePictures(1); }, 0},
        BudgetCase{"inline_7000_square_png_svgz", [] { return Gzipped(LargeInlinePictures(1)); },
                   0},
        // Each at its share, but together as many pixels to decode as the largest photo.
        BudgetCase{"six_inline_7000_square_pngs_svgz",
                   [] { return Gzipped(LargeInlinePictures(6)); }, kRefused},
        BudgetCase{"inline_pictures_1001",
                   [] {
                     return OnBlue(
                         ImageOf(DataUrl("image/png", Encoded(Filled({4, 4}, Qt::red), "PNG")))
                             .repeated(1001));
                   },
                   kRefused},
        BudgetCase{"six_images_by_absolute_path",
                   [] { return OnBlue(ImageOf("/nonexistent/photo.jpg").repeated(6)); }, 0},
        BudgetCase{"map_like_3000_shapes", [] { return MapLike(3000); }, 0},
        BudgetCase{"translucent_layers_100", [] { return TranslucentLayers(100); }, 0},
        BudgetCase{"translucent_layers_199000_svgz",
                   [] { return Gzipped(TranslucentLayers(199'000)); }, kRefused}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vistrama
