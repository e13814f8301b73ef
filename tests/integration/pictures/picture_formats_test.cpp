#include <gtest/gtest.h>

#include <zlib.h>
#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "integration/pictures/camera_raw_file.h"
#include "integration/pictures/decoder_probe.h"
#include "integration/pictures/encoded_by_tool.h"
#include "integration/pictures/webp_files.h"
#include "platform/pictures/decoder_table.h"
#include "platform/pictures/picture_formats.h"
#include "platform/qt/qt_picture.h"
#include "platform/qt/qt_picture_loader.h"

namespace vistrama {
namespace {

using testing::MarkedPicture;

QByteArray Saved(const QImage& picture, const char* format,
                 QImageIOHandler::Transformations turn = QImageIOHandler::TransformationNone) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setTransformation(turn);
  EXPECT_TRUE(writer.write(picture)) << writer.errorString().toStdString();
  return bytes;
}

QByteArray Big32(std::uint32_t value) {
  return QByteArray(1, static_cast<char>(value >> 24)) + static_cast<char>(value >> 16 & 0xFF) +
         static_cast<char>(value >> 8 & 0xFF) + static_cast<char>(value & 0xFF);
}

// Exif data as PNG and WebP keep it, the TIFF structure alone: one directory, whose
// orientation is stored as a LONG where `asLong`, as some writers store it.
QByteArray ExifOrientedAs(int orientation, bool asLong) {
  return QByteArray("MM\0*\0\0\0\x08\0\x01\x01\x12", 12) +
         QByteArray(asLong ? "\0\x04" : "\0\x03", 2) + Big32(1) +
         (asLong ? Big32(static_cast<std::uint32_t>(orientation))
                 : Big32(static_cast<std::uint32_t>(orientation) << 16)) +
         Big32(0);
}

// A PNG of `picture` with an eXIf chunk after its header.
QByteArray PngOriented(const QImage& picture, int orientation) {
  const QByteArray png = Saved(picture, "PNG");
  const QByteArray body = "eXIf" + ExifOrientedAs(orientation, true);
  const auto crc = static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(body.constData()), static_cast<uInt>(body.size())));
  const qsizetype afterHeader = 8 + 25;
  return png.left(afterHeader) + Big32(static_cast<std::uint32_t>(body.size() - 4)) + body +
         Big32(crc) + png.mid(afterHeader);
}

// An extended WebP of `picture` with an EXIF chunk.
QByteArray WebpOriented(const QImage& picture, int orientation) {
  using testing::Chunk;
  using testing::Little;
  const QByteArray canvas = Little(static_cast<std::uint32_t>(picture.width() - 1), 3) +
                            Little(static_cast<std::uint32_t>(picture.height() - 1), 3);
  const QByteArray body = Chunk("VP8X", Little(0x08, 4) + canvas) +
                          testing::BitstreamChunks(Saved(picture, "WEBP")) +
                          Chunk("EXIF", ExifOrientedAs(orientation, false));
  return "RIFF" + Little(static_cast<std::uint32_t>(body.size() + 4), 4) + "WEBP" + body;
}

// A file of one format, the natural size the loader gives it on an 800 x 600 screen, and
// a point of its upright picture that is red.
struct FormatCase {
  const char* name;
  std::function<QByteArray()> file;
  QSize natural;
  double redAcross;
  double redDown;
};

void PrintTo(const FormatCase& c, std::ostream* out) {
  *out << c.name;
}

class PictureFormatsTest : public ::testing::TestWithParam<FormatCase> {};

// Every format reaches its own decoder by its content, whatever its name, and is turned
// upright once: a picture that its decoder turned is not turned again.
TEST_P(PictureFormatsTest, LoadsUprightThroughItsRow) {
  const FormatCase& c = GetParam();
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.filePath("picture.dat");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(c.file());
  file.close();
  const auto picture = std::dynamic_pointer_cast<const QtPicture>(
      QtPictureLoader(QSize(800, 600)).LoadPicture(path.toStdString()));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->NaturalSize(), c.natural);
  const QImage& pixels = picture->Pixels();
  testing::ExpectColourNear(pixels.pixelColor(static_cast<int>(pixels.width() * c.redAcross),
                                              static_cast<int>(pixels.height() * c.redDown)),
                            Qt::red);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, PictureFormatsTest,
    ::testing::Values(FormatCase{"heic",
                                 [] {
                                   return testing::EncodedByTool(MarkedPicture({320, 240}),
                                                                 "heif-enc",
                                                                 {"{in}", "-o", "{out}"}, "heic");
                                 },
                                 {320, 240},
                                 0.25,
                                 0.5},
                      FormatCase{"avif_turned",
                                 [] {
                                   return testing::EncodedByTool(
                                       MarkedPicture({320, 240}), "avifenc",
                                       {"-s", "10", "--irot", "1", "{in}", "{out}"}, "avif");
                                 },
                                 {240, 320},
                                 0.5,
                                 0.75},
                      FormatCase{"jxl",
                                 [] {
                                   return testing::EncodedByTool(MarkedPicture({320, 240}), "cjxl",
                                                                 {"{in}", "{out}", "-e", "3"},
                                                                 "jxl");
                                 },
                                 {320, 240},
                                 0.25,
                                 0.5},
                      FormatCase{"dng_turned",
                                 [] {
                                   return testing::DngWithPreview(MarkedPicture({640, 480}), 6);
                                 },
                                 {480, 640},
                                 0.5,
                                 0.25},
                      FormatCase{"svg",
                                 [] {
                                   return QByteArray(
                                       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"90\" "
                                       "height=\"60\"><rect width=\"45\" height=\"60\" "
                                       "fill=\"red\"/></svg>");
                                 },
                                 {90, 60},
                                 0.25,
                                 0.5},
                      // The orientation each format keeps: red is on the left of the
                      // stored picture, on top once it is turned a quarter clockwise.
                      FormatCase{"png_exif_turned",
                                 [] {
                                   return PngOriented(MarkedPicture({320, 240}), 6);
                                 },
                                 {240, 320},
                                 0.5,
                                 0.25},
                      FormatCase{"webp_exif_turned",
                                 [] {
                                   return WebpOriented(MarkedPicture({320, 240}), 6);
                                 },
                                 {240, 320},
                                 0.5,
                                 0.25},
                      FormatCase{"tiff_tag_turned",
                                 [] {
                                   return Saved(MarkedPicture({320, 240}), "TIFF",
                                                QImageIOHandler::TransformationRotate90);
                                 },
                                 {240, 320},
                                 0.5,
                                 0.25},
                      FormatCase{"ppm",
                                 [] {
                                   return Saved(MarkedPicture({40, 30}), "PPM");
                                 },
                                 {40, 30},
                                 0.25,
                                 0.5},
                      FormatCase{"xpm_through_qt",
                                 [] {
                                   return Saved(MarkedPicture({40, 30}), "XPM");
                                 },
                                 {40, 30},
                                 0.25,
                                 0.5}),
    [](const auto& info) { return std::string(info.param.name); });

bool Listed(std::string_view name) {
  return std::ranges::any_of(PictureFormats(),
                             [name](const PictureFormat& format) { return format.name == name; });
}

// The list of formats is the one place that says what the show opens: every decoder of
// the show's own has its row, and every row is read by a decoder or by one of Qt's
// readers, so that what vistrama-index lists from the list is what the show shows.
TEST(PictureFormatList, NamesEveryDecoderAndHasAReaderForEveryRow) {
  for (const FormatDecoder& decoder : FormatDecoders()) {
    EXPECT_TRUE(Listed(decoder.format)) << decoder.format << " has a decoder but no row";
  }
  const QList<QByteArray> qtReads = QImageReader::supportedImageFormats();
  for (const PictureFormat& format : PictureFormats()) {
    EXPECT_FALSE(format.extensions.empty()) << format.name << " has no extension";
    const QByteArray name(format.name.data(), static_cast<qsizetype>(format.name.size()));
    EXPECT_TRUE(DecoderOf(format) != nullptr || qtReads.contains(name))
        << format.name << " has neither a decoder of the show's nor a reader of Qt's";
  }
}

}  // namespace
}  // namespace vistrama
