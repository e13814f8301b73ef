#include "platform/qt/qt_picture_loader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>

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

#include "doubles/failure_matchers.h"
#include "integration/pictures/decoder_probe.h"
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

TEST_F(PictureLoaderTest, TellsTheFormatByContentNotByName) {
  const auto picture = Load(Write("really_a_png.jpg", Encoded(Marked({30, 20}), "png")));
  EXPECT_EQ(picture->NaturalSize(), QSize(30, 20));
}

TEST_F(PictureLoaderTest, GifGivesItsLogicalScreen) {
  const auto picture = Load(Write("frame.gif", Gif(300, 200)));
  EXPECT_EQ(picture->NaturalSize(), QSize(300, 200));
  EXPECT_EQ(picture->Pixels().size(), QSize(300, 200));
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
