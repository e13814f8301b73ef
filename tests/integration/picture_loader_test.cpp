#include "platform/qt/qt_picture_loader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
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

QByteArray BigEndian32(std::uint32_t value) {
  QByteArray bytes(4, '\0');
  qToBigEndian(value, bytes.data());
  return bytes;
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

// The JPEG with its frame header claiming another size.
QByteArray WithFrameSize(QByteArray jpeg, std::uint16_t width, std::uint16_t height) {
  for (qsizetype at = 2; at + 9 < jpeg.size(); ++at) {
    const auto code = static_cast<std::uint8_t>(jpeg[at + 1]);
    if (jpeg[at] == '\xFF' && (code == 0xC0 || code == 0xC2)) {
      qToBigEndian(height, jpeg.data() + at + 5);
      qToBigEndian(width, jpeg.data() + at + 7);
      return jpeg;
    }
  }
  ADD_FAILURE() << "no frame header";
  return jpeg;
}

// The JPEG with an EXIF segment that gives its orientation, right after start of image.
QByteArray WithOrientation(const QByteArray& jpeg, std::uint16_t orientation) {
  QByteArray tiff("II*\x00\x08\x00\x00\x00\x01\x00", 10);
  tiff.append("\x12\x01\x03\x00\x01\x00\x00\x00", 8);
  tiff.append(static_cast<char>(orientation)).append(QByteArray(7, '\0'));
  const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
  QByteArray segment("\xFF\xE1", 2);
  segment.append(static_cast<char>((payload.size() + 2) >> 8));
  segment.append(static_cast<char>((payload.size() + 2) & 0xFF));
  return jpeg.left(2) + segment + payload + jpeg.mid(2);
}

// A JPEG of one colour in Adobe's inverted CMYK, as print workflows write them; Qt reads
// the bytes as 255 minus the ink.
QByteArray CmykJpeg(QSize size, const std::uint8_t (&inverted)[4]) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* bytes = nullptr;
  unsigned long length = 0;
  jpeg_mem_dest(&info, &bytes, &length);
  info.image_width = static_cast<JDIMENSION>(size.width());
  info.image_height = static_cast<JDIMENSION>(size.height());
  info.input_components = 4;
  info.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(static_cast<size_t>(size.width()) * 4);
  for (size_t at = 0; at < row.size(); ++at) row[at] = inverted[at % 4];
  JSAMPROW rows[] = {row.data()};
  while (info.next_scanline < info.image_height) jpeg_write_scanlines(&info, rows, 1);
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  QByteArray jpeg(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(length));
  std::free(bytes);
  return jpeg;
}

// The JPEG with its first Huffman table asking for three codes of length 1, of which
// there are only two. The header still reads; decoding fails.
QByteArray WithBadHuffmanTable(QByteArray jpeg) {
  const qsizetype table = jpeg.indexOf("\xFF\xC4") + 5;
  auto count = [&](int length) -> char& { return jpeg[table + length - 1]; };
  for (int length = 2; length <= 16 && count(1) < 3; ++length) {
    const char moved = static_cast<char>(std::min(3 - count(1), static_cast<int>(count(length))));
    count(1) = static_cast<char>(count(1) + moved);
    count(length) = static_cast<char>(count(length) - moved);
  }
  EXPECT_EQ(count(1), 3);
  return jpeg;
}

QByteArray Segment(std::uint8_t code, const QByteArray& body) {
  QByteArray segment("\xFF", 1);
  segment.append(static_cast<char>(code));
  segment.append(static_cast<char>((body.size() + 2) >> 8));
  segment.append(static_cast<char>((body.size() + 2) & 0xFF));
  return segment + body;
}

// A progressive JPEG whose scans carry no data: a DC scan of every component, then
// `scans` - 1 AC scans of the first. With `hidden`, the frame and everything up to the
// scan data follow FF 00 and a length: libjpeg skips FF 00 as junk and reads on, where a
// marker walk takes them for one segment and jumps over the frame.
QByteArray ProgressiveOfEmptyScans(std::uint16_t width, std::uint16_t height, int scans,
                                   int components, bool hidden) {
  const QByteArray quantisation = QByteArray(1, '\0') + QByteArray(64, '\1');
  QByteArray frame = QByteArray(1, 8) + BigEndian32((std::uint32_t{height} << 16) | width) +
                     QByteArray(1, static_cast<char>(components));
  QByteArray dcScan(1, static_cast<char>(components));
  for (int c = 1; c <= components; ++c) {
    frame.append(static_cast<char>(c)).append('\x11').append('\0');
    dcScan.append(static_cast<char>(c)).append('\0');
  }
  dcScan.append(QByteArray(3, '\0'));
  const QByteArray oneCode = QByteArray(1, '\1') + QByteArray(16, '\0');
  const QByteArray tables = QByteArray(1, '\0') + oneCode + QByteArray(1, '\x10') + oneCode;
  QByteArray headers = Segment(0xDB, quantisation) + Segment(0xC2, frame) + Segment(0xC4, tables) +
                       Segment(0xDA, dcScan);
  if (hidden) headers = Segment(0x00, headers);
  QByteArray jpeg = QByteArray("\xFF\xD8", 2) + headers + QByteArray(16, '\0');
  for (int scan = 1; scan < scans; ++scan) {
    jpeg += Segment(0xDA, QByteArray("\x01\x01\x00\x01\x3F\x00", 6));
  }
  return jpeg + QByteArray("\xFF\xD9", 2);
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

TEST_F(PictureLoaderTest, ProgressiveJpegDecodesScaled) {
  const QImage stored = Marked({2400, 1800});
  const auto picture = Load(Write("progressive.jpg", Encoded(stored, "jpeg", true)));
  const QImage& pixels = picture->Pixels();
  ASSERT_EQ(pixels.size(), QSize(800, 600));
  ExpectColourNear(pixels.pixelColor(200, 300), Qt::red);
  ExpectColourNear(pixels.pixelColor(600, 300), Qt::blue);
  ExpectColourNear(pixels.pixelColor(600, 10), Qt::white);
}

TEST_F(PictureLoaderTest, CmykJpegDecodesScaled) {
  const auto picture = Load(Write("print.jpg", CmykJpeg({2400, 1800}, {255, 0, 0, 255})));
  EXPECT_EQ(picture->NaturalSize(), QSize(2400, 1800));
  const QImage& pixels = picture->Pixels();
  ASSERT_EQ(pixels.size(), QSize(800, 600));
  EXPECT_EQ(pixels.format(), kRgb);
  ExpectColourNear(pixels.pixelColor(400, 300), Qt::red);
}

TEST_F(PictureLoaderTest, TellsTheFormatByContentNotByName) {
  const auto picture = Load(Write("really_a_png.jpg", Encoded(Marked({30, 20}), "png")));
  EXPECT_EQ(picture->NaturalSize(), QSize(30, 20));
}

TEST_F(PictureLoaderTest, GifGivesItsLogicalScreen) {
  const auto picture = Load(Write("frame.gif", Gif(300, 200)));
  EXPECT_EQ(picture->NaturalSize(), QSize(300, 200));
  EXPECT_EQ(picture->Pixels().size(), QSize(300, 200));
}

TEST_F(PictureLoaderTest, LargeJpegHeaderWithinLimitsDecodesScaled) {
  const QByteArray small = Encoded(Marked({64, 48}), "jpeg");
  const auto picture = Load(Write("scan.jpg", WithFrameSize(small, 16000, 12000)));
  EXPECT_EQ(picture->NaturalSize(), QSize(16000, 12000));
  EXPECT_EQ(picture->Pixels().size(), QSize(800, 600));
}

struct OrientationCase {
  QSize screen;
  QSize pixels;
};

void PrintTo(const OrientationCase& c, std::ostream* out) {
  *out << c.screen.width() << "x" << c.screen.height();
}

class PictureOrientationTest : public PictureLoaderTest,
                               public ::testing::WithParamInterface<OrientationCase> {};

// Orientation 6: the stored picture is turned a quarter clockwise to stand upright, so
// its left half (red) comes on top and its top band (white) on the right.
TEST_P(PictureOrientationTest, TurnsExifOrientedJpegUpright) {
  const QByteArray stored = Encoded(Marked({1200, 800}), "jpeg");
  const auto picture = Load(Write("turned.jpg", WithOrientation(stored, 6)), GetParam().screen);
  EXPECT_EQ(picture->NaturalSize(), QSize(800, 1200));
  const QImage& pixels = picture->Pixels();
  ASSERT_EQ(pixels.size(), GetParam().pixels);
  const int w = pixels.width();
  const int h = pixels.height();
  EXPECT_GT(pixels.pixelColor(w / 3, h / 4).red(), 200);
  EXPECT_LT(pixels.pixelColor(w / 3, h / 4).blue(), 60);
  EXPECT_GT(pixels.pixelColor(w / 3, h * 3 / 4).blue(), 200);
  EXPECT_EQ(pixels.pixelColor(w - 2, h * 3 / 4), QColor(Qt::white));
}

INSTANTIATE_TEST_SUITE_P(Screens, PictureOrientationTest,
                         ::testing::Values(OrientationCase{{2000, 2000}, {800, 1200}},
                                           OrientationCase{{800, 600}, {400, 600}}));

// The marked JPEG of 64 x 48, turned by its Exif segment, after `around` XMP segments of
// 60 KB and before as many Exif segments of that size that leave it as stored, written
// straight to the file.
std::string WriteMarkerFlood(PictureLoaderTest& t, int around);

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
                         ::testing::Values(SideDataCase{
                             "jpeg_2000_app1_segments_of_60_kb",
                             [](auto& t) { return WriteMarkerFlood(t, 1000); },
                             {48, 64}}),
                         [](const auto& info) { return std::string(info.param.name); });

std::string WriteMarkerFlood(PictureLoaderTest& t, int around) {
  const QByteArray turned = WithOrientation(Encoded(Marked({64, 48}), "jpeg"), 6);
  const qsizetype exifEnd =
      4 + ((static_cast<std::uint8_t>(turned[4]) << 8) | static_cast<std::uint8_t>(turned[5]));
  const QByteArray xmp =
      Segment(0xE1, QByteArray("http://ns.adobe.com/xap/1.0/\0", 29).leftJustified(60000 - 2, ' '));
  const QByteArray upright = WithOrientation(QByteArray("\xFF\xD8", 2), 1);
  const QByteArray exif = Segment(0xE1, upright.mid(6).leftJustified(60000 - 2, ' '));
  const std::string path = t.Write("flood.jpg", turned.left(2));
  QFile file(t.folder.filePath("flood.jpg"));
  EXPECT_TRUE(file.open(QIODevice::Append));
  for (int i = 0; i < around; ++i) file.write(xmp);
  file.write(turned.mid(2, exifEnd - 2));
  for (int i = 0; i < around; ++i) file.write(exif);
  file.write(turned.mid(exifEnd));
  return path;
}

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
QByteArray ProgressivePhoto() {
  return Encoded(Marked({320, 240}), "jpeg", true);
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
    {"truncated_jpeg", [](auto& t) { return t.Write("cut.jpg", testing::FirstTwoThirds(Photo())); },
     FailureNumber::InvalidPicture},
    {"truncated_progressive_jpeg",
     [](auto& t) { return t.Write("cut.jpg", testing::FirstTwoThirds(ProgressivePhoto())); },
     FailureNumber::InvalidPicture},
    {"jpeg_without_its_end_marker", [](auto& t) { return t.Write("cut.jpg", Photo().chopped(2)); },
     FailureNumber::InvalidPicture},
    {"progressive_jpeg_without_its_last_bytes",
     [](auto& t) { return t.Write("cut.jpg", ProgressivePhoto().chopped(100)); },
     FailureNumber::InvalidPicture},
    {"huge_jpeg_header",
     [](auto& t) { return t.Write("huge.jpg", WithFrameSize(Photo(), 50000, 50000)); },
     FailureNumber::InvalidPicture},
    {"progressive_jpeg_too_large_to_hold",
     [](auto& t) { return t.Write("huge.jpg", WithFrameSize(ProgressivePhoto(), 16000, 16000)); },
     FailureNumber::InvalidPicture},
    {"jpeg_with_bad_huffman_table",
     [](auto& t) { return t.Write("bad.jpg", WithBadHuffmanTable(Photo())); },
     FailureNumber::InvalidPicture},
    {"zero_high_jpeg_header",
     [](auto& t) { return t.Write("flat.jpg", WithFrameSize(Photo(), 320, 0)); },
     FailureNumber::InvalidPicture},
    {"huge_gif_screen", [](auto& t) { return t.Write("huge.gif", Gif(50000, 50000)); },
     FailureNumber::InvalidPicture},
    {"progressive_frame_hidden_behind_junk",
     [](auto& t) {
       return t.Write("hidden.jpg", ProgressiveOfEmptyScans(16384, 16384, 2, 3, true));
     },
     FailureNumber::InvalidPicture},
    {"cmyk_progressive_frame_hidden_behind_junk",
     [](auto& t) {
       return t.Write("hidden.jpg", ProgressiveOfEmptyScans(16384, 16384, 2, 4, true));
     },
     FailureNumber::InvalidPicture},
    {"progressive_jpeg_with_endless_scans",
     [](auto& t) {
       return t.Write("scans.jpg", ProgressiveOfEmptyScans(4000, 3000, 2000, 3, false));
     },
     FailureNumber::InvalidPicture},
    {"few_empty_scans_over_many_blocks",
     [](auto& t) {
       return t.Write("scans.jpg", ProgressiveOfEmptyScans(10000, 8000, 20, 1, false));
     },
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
