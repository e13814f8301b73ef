#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>

#include "integration/pictures/camera_raw_file.h"
#include "integration/pictures/decoder_probe.h"
#include "integration/pictures/encoded_by_tool.h"
#include "platform/qt/qt_picture.h"
#include "platform/qt/qt_picture_loader.h"

namespace vistrama {
namespace {

using testing::MarkedPicture;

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
                                 0.5}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vistrama
