#include "platform/pictures/jxl_decoder.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cstdint>
#include <ostream>
#include <string>

#include "integration/pictures/camera_raw_file.h"
#include "integration/pictures/decoder_probe.h"
#include "integration/pictures/encoded_by_tool.h"
#include "platform/picture_limits.h"
#include "platform/pictures/picture_loading.h"

namespace vistrama {
namespace {

using testing::DecodeCase;
using testing::FileCase;
using testing::kMarkedProbes;
using testing::MarkedPicture;

QByteArray Jxl(const QImage& picture, const char* distance) {
  return testing::EncodedByTool(picture, "cjxl", {"{in}", "{out}", "-d", distance, "-e", "3"},
                                "jxl");
}

// A JPEG as cjxl keeps it, losslessly, with what rebuilds it byte for byte.
QByteArray JxlHolding(const QByteArray& jpeg) {
  return testing::ConvertedByTool(jpeg, "jpg", "cjxl", {"{in}", "{out}"}, "jxl");
}

// The JPEG with an Exif segment that gives its orientation, right after start of image.
QByteArray WithOrientation(const QByteArray& jpeg, char orientation) {
  QByteArray tiff("II*\x00\x08\x00\x00\x00\x01\x00\x12\x01\x03\x00\x01\x00\x00\x00", 18);
  tiff.append(orientation).append(QByteArray(7, '\0'));
  const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
  const auto length = static_cast<int>(payload.size() + 2);
  return jpeg.left(2) + QByteArray("\xFF\xE1", 2) + static_cast<char>(length >> 8) +
         static_cast<char>(length & 0xFF) + payload + jpeg.mid(2);
}

constexpr std::int64_t kGiB = std::int64_t{1} << 30;

// A phone's 24-megapixel photo, made once: lossy, and a JPEG kept losslessly.
const QImage& PhonePhoto() {
  static const QImage photo = MarkedPicture({5712, 4284});
  return photo;
}
const QByteArray& LossyPhone() {
  static const QByteArray file = Jxl(PhonePhoto(), "1");
  return file;
}
const QByteArray& JpegPhone() {
  static const QByteArray file = JxlHolding(testing::Jpeg(PhonePhoto()));
  return file;
}

// Bits as a JPEG XL codestream packs them, lowest bit first.
class Bits {
 public:
  void Put(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i, ++used_) {
      if (used_ % 8 == 0) bytes_.append('\0');
      if ((value >> i & 1U) != 0) bytes_[bytes_.size() - 1] |= static_cast<char>(1 << (used_ % 8));
    }
  }
  QByteArray bytes() const { return bytes_; }

 private:
  QByteArray bytes_;
  int used_ = 0;
};

// A codestream whose size header claims `width` x `height` (each at most 2^18), with
// default metadata, and nothing after it.
QByteArray CodestreamClaiming(std::uint32_t width, std::uint32_t height) {
  Bits bits;
  bits.Put(0, 1);
  bits.Put(2, 2);
  bits.Put(height - 1, 18);
  bits.Put(0, 3);
  bits.Put(2, 2);
  bits.Put(width - 1, 18);
  bits.Put(1, 1);
  bits.Put(0, 32);
  return QByteArray("\xFF\x0A", 2) + bits.bytes();
}

TEST(JxlSignatureTest, TellsCodestreamAndContainer) {
  EXPECT_TRUE(testing::Recognises("jxl", Jxl(MarkedPicture({64, 48}), "1").left(16)));
  EXPECT_TRUE(testing::Recognises("jxl", QByteArray("\0\0\0\x0CJXL \x0D\x0A\x87\x0A", 12)));
  EXPECT_FALSE(testing::Recognises("jxl", QByteArray("\xFF\xD8\xFF\xE0", 4)));
}

class JxlDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(JxlDecodeTest, DecodesAtTheDrawnSizeOverBlack) {
  testing::ExpectDecodedAsInRow(DecodeJxl, GetParam());
}

// The large lossy picture spans several groups a side, which arrive in no set order.
INSTANTIATE_TEST_SUITE_P(Pictures, JxlDecodeTest,
                         ::testing::Values(DecodeCase{"lossy_over_many_groups_scaled",
                                                      [] {
                                                        return Jxl(MarkedPicture({1100, 900}), "1");
                                                      },
                                                      {550, 450},
                                                      {1100, 900},
                                                      {550, 450},
                                                      kMarkedProbes},
                                           DecodeCase{"lossless_at_its_size",
                                                      [] {
                                                        return Jxl(MarkedPicture({300, 200}), "0");
                                                      },
                                                      {800, 600},
                                                      {300, 200},
                                                      {300, 200},
                                                      kMarkedProbes},
                                           DecodeCase{
                                               "lossless_with_alpha_over_black",
                                               [] {
                                                 return Jxl(testing::RedBands({300, 150}), "0");
                                               },
                                               {150, 75},
                                               {300, 150},
                                               {150, 75},
                                               testing::kRedBandsOverBlack}),
                         [](const auto& info) { return std::string(info.param.name); });

class JxlFailureTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(JxlFailureTest, RaisesInvalidPicture) {
  testing::ExpectInvalidPicture(DecodeJxl, GetParam().file());
}

INSTANTIATE_TEST_SUITE_P(
    Files, JxlFailureTest,
    ::testing::Values(
        FileCase{"signature_only", [] { return QByteArray("\xFF\x0A", 2); }},
        FileCase{"lossy_cut_short",
                 [] {
                   return testing::FirstTwoThirds(Jxl(MarkedPicture({640, 480}), "1"));
                 }},
        FileCase{"lossless_cut_short",
                 [] {
                   return testing::FirstTwoThirds(Jxl(MarkedPicture({640, 480}), "0"));
                 }},
        FileCase{
            "jpeg_kept_cut_short",
            [] {
              return testing::FirstTwoThirds(JxlHolding(testing::Jpeg(MarkedPicture({640, 480}))));
            }},
        FileCase{"claiming_60000_square", [] { return CodestreamClaiming(60'000, 60'000); }},
        FileCase{"claiming_18000_by_16000", [] { return CodestreamClaiming(18'000, 16'000); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JxlBombTest, HeaderClaimingAHugePictureStaysWithinMemory) {
  testing::ExpectBombDefused(DecodeJxl, CodestreamClaiming(60'000, 60'000),
                             "jxl_claiming_60000_square");
  testing::ExpectBombDefused(DecodeJxl, CodestreamClaiming(16'000, 16'000),
                             "jxl_claiming_16000_square");
}

}  // namespace
}  // namespace vistrama

namespace vistrama {
namespace {

TEST(WholePictureBudgetTest, IsAShareOfTheMachineNeverBelowTheLeast) {
  EXPECT_EQ(WholePictureBudget(0), kMostWholePictureBytes);
  EXPECT_EQ(WholePictureBudget(kGiB / 2), kMostWholePictureBytes);
  EXPECT_EQ(WholePictureBudget(8 * kGiB), 2 * kGiB);
  EXPECT_GT(PhysicalMemoryBytes(), 0);
}

// A 24-megapixel JPEG XL on machines of some memory: libjxl's floating-point picture
// (about 16 bytes a pixel, 390 MB) fits a quarter of 4 GB but not of 1 GB, where a
// JPEG kept losslessly is shown all the same, rebuilt and decoded scaled, as it is in
// the least that any machine allows.
struct BudgetCase {
  const char* name;
  const QByteArray& (*file)();
  std::int64_t physicalBytes;
  bool shown;
  bool asJpeg;
};

void PrintTo(const BudgetCase& c, std::ostream* out) {
  *out << c.name;
}

class JxlBudgetTest : public ::testing::TestWithParam<BudgetCase> {};

TEST_P(JxlBudgetTest, ShowsWhatTheMachineHolds) {
  const BudgetCase& c = GetParam();
  ASSERT_FALSE(c.file().isEmpty());
  const DecodeOptions options{.physicalMemoryBytes = c.physicalBytes};
  if (!c.shown) {
    testing::ExpectInvalidPicture(DecodeJxl, c.file(), options);
    return;
  }
  const auto picture = testing::DecodedFrom(DecodeJxl, c.file(), {1920, 1440}, options);
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(picture->stored, QSize(5712, 4284));
  EXPECT_EQ(picture->pixels.size(), QSize(1920, 1440));
  EXPECT_EQ(picture->report.jxlAsJpeg, c.asJpeg);
  testing::ExpectProbes(picture->pixels, kMarkedProbes);
}

INSTANTIATE_TEST_SUITE_P(
    Machines, JxlBudgetTest,
    ::testing::Values(BudgetCase{"lossy_on_1_gib", LossyPhone, kGiB, false, false},
                      BudgetCase{"lossy_on_4_gib", LossyPhone, 4 * kGiB, true, false},
                      BudgetCase{"jpeg_kept_on_1_gib", JpegPhone, kGiB, true, true},
                      BudgetCase{"jpeg_kept_at_the_least", JpegPhone, 0, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A kept progressive JPEG whose coefficients pass the JPEG limits (180 MB where 160 MiB
// is the most) is shown by its pixels instead.
TEST(JxlJpegKeptTest, OverTheJpegLimitsShowsByItsPixels) {
  QByteArray ppm;
  QBuffer buffer(&ppm);
  ASSERT_TRUE(
      buffer.open(QIODevice::WriteOnly) &&
      MarkedPicture({6000, 5000}).convertToFormat(QImage::Format_RGB888).save(&buffer, "PPM"));
  const QByteArray jpeg = testing::ConvertedByTool(
      ppm, "ppm", "cjpeg", {"-progressive", "-sample", "1x1", "-outfile", "{out}", "{in}"}, "jpg");
  const QByteArray file = JxlHolding(jpeg);
  ASSERT_FALSE(file.isEmpty());
  const auto picture = testing::DecodedFrom(DecodeJxl, file, {1200, 1000},
                                            DecodeOptions{.physicalMemoryBytes = 4 * kGiB});
  ASSERT_TRUE(picture.has_value());
  EXPECT_FALSE(picture->report.jxlAsJpeg);
  EXPECT_EQ(picture->stored, QSize(6000, 5000));
  ASSERT_EQ(picture->pixels.size(), QSize(1200, 1000));
  testing::ExpectProbes(picture->pixels, kMarkedProbes);
}

// The kept JPEG's orientation, 6, is the file's own: the picture is shown upright, the
// top of the stored picture on the right, at its drawn size.
TEST(JxlJpegKeptTest, ShowsUprightAsTheFileSays) {
  const QByteArray file = JxlHolding(WithOrientation(testing::Jpeg(MarkedPicture({1200, 800})), 6));
  QTemporaryDir folder;
  const QString path = folder.filePath("turned.jxl");
  QFile written(path);
  ASSERT_TRUE(written.open(QIODevice::WriteOnly) && written.write(file) == file.size());
  written.close();
  const LoadedPicture picture = LoadPictureFile(path.toStdString(), [](QSize natural) {
    return natural.scaled(200, 300, Qt::KeepAspectRatio);
  });
  EXPECT_TRUE(picture.report.jxlAsJpeg);
  EXPECT_EQ(picture.natural, QSize(800, 1200));
  EXPECT_EQ(picture.pixels.size(), QSize(200, 300));
  testing::ExpectProbes(picture.pixels,
                        {{0.4, 0.25, Qt::red}, {0.4, 0.75, Qt::blue}, {0.97, 0.75, Qt::white}});
}

}  // namespace
}  // namespace vistrama
