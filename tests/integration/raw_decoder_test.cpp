#include "platform/pictures/raw_decoder.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>
#include <cstdint>
#include <string>
#include <vector>

#include "decoder_probe.h"

namespace vistrama {
namespace {

using testing::DecodeCase;
using testing::FileCase;
using testing::MarkedPicture;

QByteArray Jpeg(const QImage& picture) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(90);
  EXPECT_TRUE(writer.write(picture));
  return bytes;
}

struct Entry {
  std::uint16_t tag;
  std::uint16_t type;
  std::uint32_t count;
  std::uint32_t value;
};

constexpr std::uint16_t kByte = 1;
constexpr std::uint16_t kShort = 3;
constexpr std::uint16_t kLong = 4;

// A little-endian TIFF directory at `at` with `entries` (values fit in four bytes).
QByteArray Directory(const std::vector<Entry>& entries) {
  QByteArray bytes(2 + 12 * static_cast<qsizetype>(entries.size()) + 4, '\0');
  qToLittleEndian(static_cast<std::uint16_t>(entries.size()), bytes.data());
  char* out = bytes.data() + 2;
  for (const Entry& entry : entries) {
    qToLittleEndian(entry.tag, out);
    qToLittleEndian(entry.type, out + 2);
    qToLittleEndian(entry.count, out + 4);
    if (entry.type == kShort && entry.count == 1) {
      qToLittleEndian(static_cast<std::uint16_t>(entry.value), out + 8);
    } else {
      qToLittleEndian(entry.value, out + 8);
    }
    out += 12;
  }
  return bytes;
}

// A DNG as cameras and converters lay it out: a 16 x 12 grey thumbnail first, and a
// SubIFD with `preview` as its JPEG (none when empty); turned as `orientation` says.
QByteArray Dng(const QByteArray& preview, int orientation) {
  constexpr std::uint32_t kThumbWidth = 16;
  constexpr std::uint32_t kThumbHeight = 12;
  constexpr std::uint32_t kFirst = 8;
  const bool withPreview = !preview.isEmpty();
  const std::uint32_t firstEntries = withPreview ? 12 : 11;
  const std::uint32_t second = kFirst + 2 + 12 * firstEntries + 4;
  const std::uint32_t thumb = second + (withPreview ? 2 + 12 * 6 + 4 : 0);
  const std::uint32_t thumbBytes = kThumbWidth * kThumbHeight;
  const std::uint32_t jpeg = thumb + thumbBytes;
  std::vector<Entry> first{{0x00FE, kLong, 1, 1},
                           {0x0100, kLong, 1, kThumbWidth},
                           {0x0101, kLong, 1, kThumbHeight},
                           {0x0102, kShort, 1, 8},
                           {0x0103, kShort, 1, 1},
                           {0x0106, kShort, 1, 1},
                           {0x0111, kLong, 1, thumb},
                           {0x0112, kShort, 1, static_cast<std::uint32_t>(orientation)},
                           {0x0115, kShort, 1, 1},
                           {0x0117, kLong, 1, thumbBytes}};
  if (withPreview) first.push_back({0x014A, kLong, 1, second});
  first.push_back({0xC612, kByte, 4, 0x00000401});
  QByteArray file("II*\0\x08\0\0\0", 8);
  file += Directory(first);
  if (withPreview) {
    file += Directory({{0x00FE, kLong, 1, 1},
                       {0x0100, kLong, 1, 640},
                       {0x0101, kLong, 1, 480},
                       {0x0103, kShort, 1, 7},
                       {0x0201, kLong, 1, jpeg},
                       {0x0202, kLong, 1, static_cast<std::uint32_t>(preview.size())}});
  }
  file += QByteArray(static_cast<qsizetype>(thumbBytes), '\x80');
  return file + preview;
}

QByteArray DngOfMarked(int orientation) {
  return Dng(Jpeg(MarkedPicture({640, 480})), orientation);
}

QByteArray PlainTiff() {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(QImageWriter(&buffer, "tiff").write(MarkedPicture({32, 24})));
  return bytes;
}

TEST(CameraRawSignatureTest, TellsRawFilesFromPlainTiffs) {
  EXPECT_TRUE(IsCameraRaw(DngOfMarked(1)));
  EXPECT_TRUE(IsCameraRaw(Dng({}, 1)));
  EXPECT_TRUE(IsCameraRaw(QByteArray("II*\0\x10\0\0\0CR\x02\0", 12)));
  EXPECT_TRUE(
      IsCameraRaw(QByteArray("\0\0\0\x18"
                             "ftypcrx \0\0\0\x01"
                             "crx isom",
                             24)));
  EXPECT_FALSE(IsCameraRaw(PlainTiff()));
  EXPECT_FALSE(IsCameraRaw(QByteArray("II*\0\xFF\xFF\0\0", 8)));
}

class CameraRawDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(CameraRawDecodeTest, ShowsThePreviewUpright) {
  testing::ExpectDecodedAsInRow(DecodeCameraRaw, GetParam());
}

// Turned a quarter clockwise (orientation 6): red on top, blue below, the white band on
// the right.
INSTANTIATE_TEST_SUITE_P(Files, CameraRawDecodeTest,
                         ::testing::Values(DecodeCase{"largest_preview_scaled",
                                                      [] { return DngOfMarked(1); },
                                                      {320, 240},
                                                      {640, 480},
                                                      {320, 240},
                                                      testing::kMarkedProbes},
                                           DecodeCase{"preview_turned_by_the_raws_orientation",
                                                      [] { return DngOfMarked(6); },
                                                      {240, 320},
                                                      {480, 640},
                                                      {240, 320},
                                                      {{0.5, 0.25, Qt::red},
                                                       {0.5, 0.75, Qt::blue},
                                                       {0.97, 0.5, Qt::white}}},
                                           DecodeCase{"without_a_preview_its_first_image_turned",
                                                      [] { return Dng({}, 6); },
                                                      {800, 600},
                                                      {12, 16},
                                                      {12, 16},
                                                      {{0.5, 0.5, QColor(128, 128, 128)}}}),
                         [](const auto& info) { return std::string(info.param.name); });

class CameraRawFailureTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(CameraRawFailureTest, RaisesInvalidPicture) {
  testing::ExpectInvalidPicture(DecodeCameraRaw, GetParam().file());
}

INSTANTIATE_TEST_SUITE_P(
    Files, CameraRawFailureTest,
    ::testing::Values(FileCase{"header_only", [] { return DngOfMarked(1).left(40); }},
                      FileCase{"preview_cut_short",
                               [] {
                                 return Dng(Jpeg(MarkedPicture({640, 480})).left(900), 1);
                               }},
                      FileCase{"cr3_without_boxes",
                               [] {
                                 return QByteArray(
                                     "\0\0\0\x18"
                                     "ftypcrx \0\0\0\x01"
                                     "crx isom",
                                     24);
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vistrama
