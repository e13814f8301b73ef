#include "platform/pictures/heif_decoder.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QtEndian>
#include <string>

#include "decoder_probe.h"
#include "encoded_by_tool.h"

namespace vistrama {
namespace {

using testing::DecodeCase;
using testing::FileCase;
using testing::kMarkedProbes;
using testing::MarkedPicture;

QByteArray Heic(const QImage& picture) {
  return testing::EncodedByTool(picture, "heif-enc", {"-q", "90", "{in}", "-o", "{out}"}, "heic");
}

QByteArray Avif(const QImage& picture, const QStringList& options = {}) {
  return testing::EncodedByTool(
      picture, "avifenc", QStringList{"-s", "10"} + options + QStringList{"{in}", "{out}"}, "avif");
}

// The file with every `box` of it changed by `change`, given the box's body.
template <typename Change>
QByteArray WithBoxes(QByteArray file, const char* box, Change change) {
  for (qsizetype at = file.indexOf(box); at >= 0; at = file.indexOf(box, at + 4)) {
    change(file.data() + at + 4);
  }
  return file;
}

// An encoded picture whose image spatial extents claim `side` x `side`.
QByteArray ClaimingSquare(const QByteArray& file, std::uint32_t side) {
  return WithBoxes(file, "ispe", [side](char* body) {
    qToBigEndian(side, body + 4);
    qToBigEndian(side, body + 8);
  });
}

// An encoded picture whose item list claims 10,000 items, as a grid of 10,000 tiles does.
QByteArray ClaimingTenThousandItems(const QByteArray& file) {
  return WithBoxes(file, "iinf", [](char* body) {
    if (body[0] == 0) {
      qToBigEndian(std::uint16_t{10'000}, body + 4);
    } else {
      qToBigEndian(std::uint32_t{10'000}, body + 4);
    }
  });
}

TEST(HeifSignatureTest, TellsItsBrandsFromOtherFiles) {
  EXPECT_TRUE(IsHeif(Heic(MarkedPicture({64, 48})).left(64)));
  EXPECT_TRUE(IsHeif(Avif(MarkedPicture({64, 48})).left(64)));
  EXPECT_TRUE(
      IsHeif(QByteArray("\0\0\0\x14"
                        "ftypmsf1\0\0\0\0hevc",
                        20)));
  EXPECT_FALSE(
      IsHeif(QByteArray("\0\0\0\x14"
                        "ftypisom\0\0\0\0mp41",
                        20)));
  EXPECT_FALSE(
      IsHeif(QByteArray("\0\0\0\x10"
                        "ftypcrx \0\0\0\0",
                        16)));
  EXPECT_FALSE(IsHeif(QByteArray("ftypheic")));
}

class HeifDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(HeifDecodeTest, DecodesUprightAtTheDrawnSize) {
  testing::ExpectDecodedAsInRow(DecodeHeif, GetParam());
}

// libheif turns an AVIF with irot 1 a quarter anticlockwise: blue on top, red below,
// the white band on the left.
INSTANTIATE_TEST_SUITE_P(
    Pictures, HeifDecodeTest,
    ::testing::Values(DecodeCase{"heic_scaled",
                                 [] {
                                   return Heic(MarkedPicture({640, 480}));
                                 },
                                 {320, 240},
                                 {640, 480},
                                 {320, 240},
                                 kMarkedProbes},
                      DecodeCase{"heic_with_alpha_over_black",
                                 [] {
                                   return Heic(testing::RedBands({300, 150}));
                                 },
                                 {300, 150},
                                 {300, 150},
                                 {300, 150},
                                 testing::kRedBandsOverBlack},
                      DecodeCase{
                          "avif_turned_by_its_rotation",
                          [] {
                            return Avif(MarkedPicture({320, 240}), {"--irot", "1"});
                          },
                          {800, 800},
                          {240, 320},
                          {240, 320},
                          {{0.5, 0.25, Qt::blue}, {0.5, 0.75, Qt::red}, {0.03, 0.5, Qt::white}}}),
    [](const auto& info) { return std::string(info.param.name); });

class HeifFailureTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(HeifFailureTest, RaisesInvalidPicture) {
  testing::ExpectInvalidPicture(DecodeHeif, GetParam().file());
}

INSTANTIATE_TEST_SUITE_P(
    Files, HeifFailureTest,
    ::testing::Values(FileCase{"file_type_only",
                               [] {
                                 return QByteArray(
                                     "\0\0\0\x10"
                                     "ftypheic\0\0\0\0",
                                     16);
                               }},
                      FileCase{"heic_cut_short",
                               [] {
                                 return testing::FirstTwoThirds(Heic(MarkedPicture({320, 240})));
                               }},
                      FileCase{"avif_cut_short",
                               [] {
                                 return testing::FirstTwoThirds(Avif(MarkedPicture({320, 240})));
                               }},
                      FileCase{"heic_claiming_60000_square",
                               [] {
                                 return ClaimingSquare(Heic(MarkedPicture({64, 48})), 60'000);
                               }},
                      FileCase{"avif_claiming_16000_square",
                               [] {
                                 return ClaimingSquare(Avif(MarkedPicture({64, 48})), 16'000);
                               }},
                      FileCase{"grid_of_ten_thousand_tiles",
                               [] {
                                 return ClaimingTenThousandItems(Heic(MarkedPicture({64, 48})));
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HeifBombTest, HeaderClaimingAHugePictureStaysWithinMemory) {
  testing::ExpectBombDefused(DecodeHeif, ClaimingSquare(Heic(MarkedPicture({64, 48})), 60'000),
                             "heic_claiming_60000_square");
}

}  // namespace
}  // namespace vistrama
