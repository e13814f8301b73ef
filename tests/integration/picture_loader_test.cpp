#include "platform/qt/qt_picture_loader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>

#include <png.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "decoder_probe.h"
#include "doubles/failure_matchers.h"
#include "platform/host_paths.h"
#include "platform/qt/qt_picture.h"

namespace vistrama {
namespace {

using testing::ExpectColourNear;
using testing::FailureNumberOf;
using testing::NumberOf;

const QSize kScreen(800, 600);

// The marked picture (red, blue, a white band on top) in `format`.
QImage Marked(QSize size, QImage::Format format = QImage::Format_RGB32) {
  const QImage image = testing::MarkedPicture(size);
  if (format == QImage::Format_Indexed8) {
    return image.convertToFormat(format, {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)});
  }
  return image.convertToFormat(format);
}

QByteArray Encoded(const QImage& image, const char* format, bool progressive = false) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setQuality(90);
  writer.setProgressiveScanWrite(progressive);
  EXPECT_TRUE(writer.write(image)) << format;
  return buffer.data();
}

std::uint32_t Crc32(const QByteArray& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char byte : bytes) {
    crc ^= static_cast<std::uint8_t>(byte);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

QByteArray BigEndian32(std::uint32_t value) {
  QByteArray bytes(4, '\0');
  qToBigEndian(value, bytes.data());
  return bytes;
}

// A PNG that ends after its header chunk.
QByteArray PngHeader(std::uint32_t width, std::uint32_t height, char colourType) {
  const QByteArray body = QByteArray("IHDR") + BigEndian32(width) + BigEndian32(height) +
                          QByteArray(1, 8) + QByteArray(1, colourType) + QByteArray(3, '\0');
  return QByteArray("\x89PNG\r\n\x1a\n", 8) + BigEndian32(13) + body + BigEndian32(Crc32(body));
}

// A GIF with one white 1 x 1 frame on a logical screen of the given size.
QByteArray Gif(std::uint16_t width, std::uint16_t height) {
  QByteArray bytes("GIF89a");
  for (const std::uint16_t side : {width, height}) {
    bytes.append(static_cast<char>(side & 0xFF)).append(static_cast<char>(side >> 8));
  }
  bytes.append("\x80\x00\x00\x00\x00\x00\xff\xff\xff", 9);
  bytes.append("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
  bytes.append("\x02\x02\x44\x01\x00\x3b", 6);
  return bytes;
}

// The picture as an 8-bit PNG of the given colour type (grey takes the red channel),
// plain or interlaced, as libpng writes it.
QByteArray LibpngEncoded(const QImage& picture, int colourType, int interlace) {
  const bool grey = (colourType & PNG_COLOR_MASK_COLOR) == 0;
  const bool alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0;
  std::vector<std::vector<png_byte>> pixels(static_cast<size_t>(picture.height()));
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const QRgb pixel = picture.pixel(x, y);
      std::vector<png_byte>& row = pixels[static_cast<size_t>(y)];
      if (grey) {
        row.push_back(static_cast<png_byte>(qRed(pixel)));
      } else {
        row.insert(row.end(),
                   {static_cast<png_byte>(qRed(pixel)), static_cast<png_byte>(qGreen(pixel)),
                    static_cast<png_byte>(qBlue(pixel))});
      }
      if (alpha) row.push_back(static_cast<png_byte>(qAlpha(pixel)));
    }
  }
  QByteArray bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &bytes,
      [](png_structp writer, png_bytep data, png_size_t length) {
        static_cast<QByteArray*>(png_get_io_ptr(writer))
            ->append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
      },
      nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width()),
               static_cast<png_uint_32>(picture.height()), 8, colourType, interlace,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_bytep> rows;
  for (std::vector<png_byte>& row : pixels) rows.push_back(row.data());
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

// The PNG with one byte of its image data changed, which its checksum then gives away.
QByteArray WithDamagedImageData(QByteArray png) {
  const qsizetype data = png.indexOf("IDAT") + 4;
  png[data + 10] = static_cast<char>(png[data + 10] ^ 0x55);
  return png;
}

class PictureLoaderTest : public ::testing::Test {
 public:
  std::string Write(const QString& name, const QByteArray& bytes) {
    QFile file(folder.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return Path(name);
  }

  // The Windows form of the path, as the show holds it.
  std::string Path(const QString& name) const {
    return ToWindowsView(folder.filePath(name).toStdString());
  }

  std::string Folder(const QString& name) {
    EXPECT_TRUE(QDir(folder.path()).mkdir(name));
    return Path(name);
  }

  std::shared_ptr<const QtPicture> Load(const std::string& path, QSize screen = kScreen) {
    QtPictureLoader loader(screen);
    auto picture = std::dynamic_pointer_cast<const QtPicture>(loader.LoadPicture(path));
    EXPECT_NE(picture, nullptr);
    return picture;
  }

  QTemporaryDir folder;
};

struct SizeCase {
  const char* name;
  const char* format;
  QSize stored;
  QImage::Format storedFormat;
  QSize pixels;
  QImage::Format pixelFormat;
};

void PrintTo(const SizeCase& c, std::ostream* out) {
  *out << c.name;
}

class PictureSizeTest : public PictureLoaderTest, public ::testing::WithParamInterface<SizeCase> {};

// On an 800 x 600 screen: the natural size is the picture's own; the pixels have the size
// the show draws the picture at, in a format that paints fast.
TEST_P(PictureSizeTest, GivesNaturalSizeAndPixelsAtDrawnSize) {
  const SizeCase& c = GetParam();
  const QImage stored = Marked(c.stored, c.storedFormat);
  const auto picture = Load(Write(QString("p.%1").arg(c.name), Encoded(stored, c.format)));
  EXPECT_EQ(picture->NaturalSize(), c.stored);
  EXPECT_EQ(picture->PixelsWide(), c.stored.width());
  EXPECT_EQ(picture->PixelsHigh(), c.stored.height());
  const QImage& pixels = picture->Pixels();
  ASSERT_EQ(pixels.size(), c.pixels);
  EXPECT_EQ(pixels.format(), c.pixelFormat);
  for (const double across : {0.25, 0.75}) {
    ExpectColourNear(
        pixels.pixelColor(static_cast<int>(c.pixels.width() * across), c.pixels.height() / 2),
        stored.pixelColor(static_cast<int>(c.stored.width() * across), c.stored.height() / 2));
  }
}

constexpr auto kRgb = QImage::Format_RGB32;
constexpr auto kArgb = QImage::Format_ARGB32_Premultiplied;

INSTANTIATE_TEST_SUITE_P(
    Formats, PictureSizeTest,
    ::testing::Values(
        SizeCase{"small_png", "png", {640, 480}, kRgb, {640, 480}, kRgb},
        SizeCase{"screen_sized_jpeg", "jpeg", {800, 600}, kRgb, {800, 600}, kRgb},
        SizeCase{"large_jpeg", "jpeg", {2400, 1800}, kRgb, {800, 600}, kRgb},
        SizeCase{"tall_jpeg", "jpeg", {600, 1000}, kRgb, {360, 600}, kRgb},
        SizeCase{"square_jpeg", "jpeg", {700, 700}, kRgb, {800, 800}, kRgb},
        SizeCase{"grey_jpeg", "jpeg", {2400, 1800}, QImage::Format_Grayscale8, {800, 600}, kRgb},
        SizeCase{"large_png", "png", {1600, 1200}, kRgb, {800, 600}, kRgb},
        SizeCase{"deep_png", "png", {1600, 1200}, QImage::Format_RGBX64, {800, 600}, kRgb},
        SizeCase{"square_png", "png", {700, 700}, kRgb, {800, 800}, kRgb},
        SizeCase{"png_with_alpha", "png", {1600, 1200}, QImage::Format_ARGB32, {800, 600}, kRgb},
        SizeCase{"half_scale_jpeg", "jpeg", {1600, 1200}, kRgb, {800, 600}, kRgb},
        SizeCase{"grey_png", "png", {2400, 1800}, QImage::Format_Grayscale8, {800, 600}, kRgb},
        SizeCase{"palette_png", "png", {1700, 1300}, QImage::Format_Indexed8, {800, 612}, kRgb},
        SizeCase{"overflowing_bmp", "bmp", {1000, 900}, kRgb, {800, 720}, kRgb},
        SizeCase{"square_webp", "webp", {700, 700}, kRgb, {800, 800}, kRgb},
        SizeCase{"large_tiff", "tiff", {1600, 1200}, kRgb, {800, 600}, kRgb},
        SizeCase{"ico", "ico", {64, 48}, kArgb, {64, 48}, kRgb},
        SizeCase{"thin_strip_png", "png", {8000, 4}, kRgb, {800, 1}, kRgb},
        SizeCase{"thin_strip_bmp", "bmp", {8000, 4}, kRgb, {800, 1}, kRgb},
        SizeCase{
            "long_grey_strip_bmp", "bmp", {524288, 2}, QImage::Format_Grayscale8, {800, 1}, kRgb},
        SizeCase{
            "tall_grey_strip_bmp", "bmp", {2, 524288}, QImage::Format_Grayscale8, {1, 600}, kRgb}),
    [](const auto& info) { return std::string(info.param.name); });

struct InterlacedCase {
  const char* name;
  QSize stored;
  int colourType;
};

void PrintTo(const InterlacedCase& c, std::ostream* out) {
  *out << c.name;
}

class InterlacedPngTest : public PictureLoaderTest,
                          public ::testing::WithParamInterface<InterlacedCase> {};

// Noise, so that a row in the wrong place or a pass left out changes the result: an
// interlaced picture comes out exactly as the same picture stored plainly.
TEST_P(InterlacedPngTest, DecodesAsThePlainPicture) {
  const InterlacedCase& c = GetParam();
  QImage stored(c.stored, QImage::Format_ARGB32);
  QRandomGenerator noise(7);
  for (int y = 0; y < stored.height(); ++y) {
    auto* row = reinterpret_cast<quint32*>(stored.scanLine(y));
    for (int x = 0; x < stored.width(); ++x) row[x] = noise.generate();
  }
  const auto interlaced =
      Load(Write("interlaced.png", LibpngEncoded(stored, c.colourType, PNG_INTERLACE_ADAM7)));
  const auto plain =
      Load(Write("plain.png", LibpngEncoded(stored, c.colourType, PNG_INTERLACE_NONE)));
  ASSERT_EQ(interlaced->Pixels().size(), plain->Pixels().size());
  EXPECT_TRUE(interlaced->Pixels() == plain->Pixels());
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, InterlacedPngTest,
    ::testing::Values(InterlacedCase{"scaled_odd_height", {1601, 1201}, PNG_COLOR_TYPE_RGB},
                      InterlacedCase{"scaled_even_height", {2400, 1800}, PNG_COLOR_TYPE_RGB},
                      InterlacedCase{"scaled_with_alpha", {999, 1501}, PNG_COLOR_TYPE_RGBA},
                      InterlacedCase{"direct_with_alpha", {333, 201}, PNG_COLOR_TYPE_RGBA},
                      InterlacedCase{"one_row", {1700, 1}, PNG_COLOR_TYPE_RGB},
                      InterlacedCase{"one_column", {1, 1300}, PNG_COLOR_TYPE_RGB},
                      InterlacedCase{"one_pixel", {1, 1}, PNG_COLOR_TYPE_RGB}),
    [](const auto& info) { return std::string(info.param.name); });

struct TransparentCase {
  const char* name;
  std::function<QByteArray(const QImage&)> encode;
};

void PrintTo(const TransparentCase& c, std::ostream* out) {
  *out << c.name;
}

class TransparentPngTest : public PictureLoaderTest,
                           public ::testing::WithParamInterface<TransparentCase> {};

// Half-transparent white over the black window is mid grey, in opaque 32-bit pixels
// however the PNG holds its transparency.
TEST_P(TransparentPngTest, ComposesOverBlack) {
  QImage stored(1600, 1200, QImage::Format_ARGB32);
  stored.fill(qRgba(255, 255, 255, 128));
  const auto picture = Load(Write("clear.png", GetParam().encode(stored)));
  const QImage& pixels = picture->Pixels();
  ASSERT_EQ(pixels.size(), QSize(800, 600));
  EXPECT_EQ(pixels.format(), kRgb);
  ExpectColourNear(pixels.pixelColor(400, 300), QColor(128, 128, 128));
  EXPECT_NEAR(pixels.pixelColor(400, 300).red(), 128, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, TransparentPngTest,
    ::testing::Values(
        TransparentCase{"rgba", [](const QImage& p) { return Encoded(p, "png"); }},
        TransparentCase{"rgba_16_bit",
                        [](const QImage& p) {
                          return Encoded(p.convertToFormat(QImage::Format_RGBA64), "png");
                        }},
        TransparentCase{"palette_with_transparency",
                        [](const QImage& p) {
                          return Encoded(p.convertToFormat(QImage::Format_Indexed8,
                                                           QList<QRgb>{qRgba(255, 255, 255, 128)}),
                                         "png");
                        }},
        TransparentCase{"grey_with_alpha",
                        [](const QImage& p) {
                          return LibpngEncoded(p, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_INTERLACE_NONE);
                        }},
        TransparentCase{"interlaced_rgba",
                        [](const QImage& p) {
                          return LibpngEncoded(p, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_ADAM7);
                        }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PictureLoaderTest, TellsTheFormatByContentNotByName) {
  const auto picture = Load(Write("really_a_png.jpg", Encoded(Marked({30, 20}), "png")));
  EXPECT_EQ(picture->NaturalSize(), QSize(30, 20));
}

TEST_F(PictureLoaderTest, GifGivesItsLogicalScreen) {
  const auto picture = Load(Write("frame.gif", Gif(300, 200)));
  EXPECT_EQ(picture->NaturalSize(), QSize(300, 200));
  EXPECT_EQ(picture->Pixels().size(), QSize(300, 200));
}

// A chunk of a PNG: its length, its type and body, and their checksum.
QByteArray PngChunk(const char* type, const QByteArray& body) {
  const QByteArray typed = QByteArray(type) + body;
  return BigEndian32(static_cast<std::uint32_t>(body.size())) + typed + BigEndian32(Crc32(typed));
}

// The marked PNG of 64 x 48 with `count` compressed text chunks of a kind after its
// header, each inflating to `inflated` zero bytes.
QByteArray PngWithTextFlood(const char* type, int count, int inflated) {
  const QByteArray png = Encoded(Marked({64, 48}), "png");
  // qCompress puts the inflated length in front of the zlib stream.
  const QByteArray text = qCompress(QByteArray(inflated, '\0'), 9).mid(4);
  const QByteArray fields = std::string(type) == "zTXt" ? QByteArray("Comment\0\0", 9)
                                                        : QByteArray("Comment\0\1\0\0\0", 12);
  const qsizetype afterHeader = 8 + 25;
  return png.left(afterHeader) + PngChunk(type, fields + text).repeated(count) +
         png.mid(afterHeader);
}

struct SideDataCase {
  const char* name;
  std::function<std::string(PictureLoaderTest&)> make;
  QSize natural;
};

void PrintTo(const SideDataCase& c, std::ostream* out) {
  *out << c.name;
}

class SideDataTest : public PictureLoaderTest,
                     public ::testing::WithParamInterface<SideDataCase> {};

// What a file carries besides its pixels costs neither memory nor time: the picture comes
// out in a fraction of what the side data would take to keep or inflate.
TEST_P(SideDataTest, ShowsThePictureWithinMemory) {
  const std::string path = GetParam().make(*this);
  const testing::ChildDecode outcome = testing::InChild([&] {
    QtPictureLoader loader(kScreen);
    const auto picture = loader.LoadPicture(path);
    return QSize(picture->PixelsWide(), picture->PixelsHigh());
  });
  std::printf("%s: failure %d, %dx%d, peak %lld MB, %.3f s\n", GetParam().name, outcome.failure,
              outcome.wide, outcome.high, static_cast<long long>(outcome.peakKb / 1024),
              outcome.seconds);
  EXPECT_EQ(outcome.failure, 0);
  EXPECT_EQ(QSize(outcome.wide, outcome.high), GetParam().natural);
  EXPECT_LT(outcome.peakKb, 300 * 1024);
}

INSTANTIATE_TEST_SUITE_P(Files, SideDataTest,
                         ::testing::Values(SideDataCase{"png_900_ztxt_chunks_of_7900000_bytes",
                                                        [](auto& t) {
                                                          return t.Write("text.png",
                                                                         PngWithTextFlood(
                                                                             "zTXt", 900, 7900000));
                                                        },
                                                        {64, 48}},
                                           SideDataCase{"png_100_itxt_chunks_of_7900000_bytes",
                                                        [](auto& t) {
                                                          return t.Write("text.png",
                                                                         PngWithTextFlood(
                                                                             "iTXt", 100, 7900000));
                                                        },
                                                        {64, 48}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PictureLoaderTest, ReadsTheFileAgainAtEveryLoad) {
  const std::string path = Write("changing.png", Encoded(Marked({40, 30}), "png"));
  QtPictureLoader loader(kScreen);
  EXPECT_EQ(loader.LoadPicture(path)->PixelsWide(), 40);
  Write("changing.png", Encoded(Marked({50, 30}), "png"));
  EXPECT_EQ(loader.LoadPicture(path)->PixelsWide(), 50);
}

QByteArray Photo() {
  return Encoded(Marked({320, 240}), "jpeg");
}
struct FailureCase {
  const char* name;
  std::function<std::string(PictureLoaderTest&)> make;
  FailureNumber number;
};

void PrintTo(const FailureCase& c, std::ostream* out) {
  *out << c.name;
}

class PictureFailureTest : public PictureLoaderTest,
                           public ::testing::WithParamInterface<FailureCase> {};

const FailureCase kFailureCases[] = {
    {"missing_file", [](auto& t) { return t.Path("none.jpg"); }, FailureNumber::FileNotFound},
    {"missing_folder", [](auto& t) { return t.Path("none/x.jpg"); }, FailureNumber::PathNotFound},
    {"file_as_folder",
     [](auto& t) {
       t.Write("plain.jpg", Photo());
       return t.Path("plain.jpg/x.jpg");
     },
     FailureNumber::PathNotFound},
    {"symbolic_link_loop",
     [](auto& t) {
       ::symlink("loop.jpg", t.folder.filePath("loop.jpg").toLocal8Bit().constData());
       return t.Path("loop.jpg");
     },
     FailureNumber::PathNotFound},
    {"folder", [](auto& t) { return t.Folder("x.jpg"); }, FailureNumber::PathFileAccessError},
    {"no_permission",
     [](auto& t) {
       const std::string path = t.Write("locked.jpg", Photo());
       ::chmod(t.folder.filePath("locked.jpg").toLocal8Bit().constData(), 0);
       return path;
     },
     FailureNumber::PermissionDenied},
    {"zero_bytes", [](auto& t) { return t.Write("empty.jpg", {}); }, FailureNumber::InvalidPicture},
    {"text_named_jpg", [](auto& t) { return t.Write("notes.jpg", "Dear diary,\r\n"); },
     FailureNumber::InvalidPicture},
    {"truncated_png",
     [](auto& t) {
       return t.Write("cut.png", testing::FirstTwoThirds(Encoded(Marked({320, 240}), "png")));
     },
     FailureNumber::InvalidPicture},
    {"png_with_damaged_data",
     [](auto& t) {
       return t.Write("damaged.png", WithDamagedImageData(Encoded(Marked({320, 240}), "png")));
     },
     FailureNumber::InvalidPicture},
    {"huge_png_header", [](auto& t) { return t.Write("huge.png", PngHeader(50000, 50000, 2)); },
     FailureNumber::InvalidPicture},
    {"huge_grey_png_header",
     [](auto& t) { return t.Write("huge.png", PngHeader(50000, 50000, 0)); },
     FailureNumber::InvalidPicture},
    {"huge_gif_screen", [](auto& t) { return t.Write("huge.gif", Gif(50000, 50000)); },
     FailureNumber::InvalidPicture},
};

TEST_P(PictureFailureTest, RaisesItsFailure) {
  if (std::string(GetParam().name) == "no_permission" && ::geteuid() == 0) {
    GTEST_SKIP() << "permissions do not bind the super-user";
  }
  const std::string path = GetParam().make(*this);
  QtPictureLoader loader(kScreen);
  EXPECT_EQ(FailureNumberOf([&] { loader.LoadPicture(path); }), NumberOf(GetParam().number));
}

INSTANTIATE_TEST_SUITE_P(Files, PictureFailureTest, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vistrama
