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

#include "integration/pictures/camera_raw_file.h"
#include "integration/pictures/decoder_probe.h"

namespace vistrama {
namespace {

using testing::DecodeCase;
using testing::Dng;
using testing::FileCase;
using testing::Jpeg;
using testing::MarkedPicture;

QByteArray DngOfMarked(int orientation) {
  return testing::DngWithPreview(MarkedPicture({640, 480}), orientation);
}

QByteArray PlainTiff() {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(QImageWriter(&buffer, "tiff").write(MarkedPicture({32, 24})));
  return bytes;
}

TEST(CameraRawSignatureTest, TellsRawFilesFromPlainTiffs) {
  EXPECT_TRUE(testing::Recognises("raw", DngOfMarked(1)));
  EXPECT_TRUE(testing::Recognises("raw", Dng({}, 1)));
  EXPECT_TRUE(testing::Recognises("raw", QByteArray("II*\0\x10\0\0\0CR\x02\0", 12)));
  EXPECT_TRUE(testing::Recognises("raw", QByteArray("\0\0\0\x18"
                                                    "ftypcrx \0\0\0\x01"
                                                    "crx isom",
                                                    24)));
  EXPECT_FALSE(testing::Recognises("raw", PlainTiff()));
  EXPECT_FALSE(testing::Recognises("raw", QByteArray("II*\0\xFF\xFF\0\0", 8)));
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
