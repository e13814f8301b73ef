#include "platform/pictures/heif/heif_decoder.h"

#include <gtest/gtest.h>
#include <libheif/heif.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QStringList>
#include <QtEndian>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

#include "integration/pictures/decoder_probe.h"
#include "integration/pictures/encoded_by_tool.h"
#include "integration/pictures/heif/heif_files.h"
#include "platform/pictures/orientation.h"

namespace vistrama {
namespace {

using testing::DecodeCase;
using testing::FileCase;
using testing::kMarkedProbes;
using testing::MarkedPicture;

using testing::Avif;
using testing::ByLibheifRgba;
using testing::Declaring;
using testing::Gradient;
using testing::Heic;
using testing::WithBoxes;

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
  EXPECT_TRUE(testing::Recognises("heif", Heic(MarkedPicture({64, 48})).left(64)));
  EXPECT_TRUE(testing::Recognises("heif", Avif(MarkedPicture({64, 48})).left(64)));
  EXPECT_TRUE(testing::Recognises("heif", QByteArray("\0\0\0\x14"
                                                     "ftypmsf1\0\0\0\0hevc",
                                                     20)));
  EXPECT_FALSE(testing::Recognises("heif", QByteArray("\0\0\0\x14"
                                                      "ftypisom\0\0\0\0mp41",
                                                      20)));
  EXPECT_FALSE(testing::Recognises("heif", QByteArray("\0\0\0\x10"
                                                      "ftypcrx \0\0\0\0",
                                                      16)));
  EXPECT_FALSE(testing::Recognises("heif", QByteArray("ftypheic")));
}

class HeifDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(HeifDecodeTest, DecodesUprightAtTheDrawnSize) {
  testing::ExpectDecodedAsInRow(DecodeHeif, GetParam());
}

// A rotation comes back as the orientation for the loader to apply (see below).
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
                      DecodeCase{"avif_stored_as_coded",
                                 [] {
                                   return Avif(MarkedPicture({320, 240}), {"--irot", "1"});
                                 },
                                 {800, 800},
                                 {320, 240},
                                 {320, 240},
                                 kMarkedProbes}),
    [](const auto& info) { return std::string(info.param.name); });

// The rotation and mirroring of a picture come back as the EXIF orientation that puts the
// picture as stored upright, as libheif would have turned it.
TEST(HeifOrientationTest, GivesTheTransformationsAsTheOrientation) {
  const struct {
    QStringList options;
    int orientation;
  } cases[] = {
      {{}, 1},
      {{"--irot", "1"}, 8},
      {{"--irot", "2"}, 3},
      {{"--irot", "3"}, 6},
      {{"--imir", "1"}, 2},
      {{"--imir", "0"}, 4},
      {{"--irot", "1", "--imir", "0"}, 5},
      {{"--irot", "1", "--imir", "1"}, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options.join(' ').toStdString());
    const auto decoded =
        testing::DecodedFrom(DecodeHeif, Avif(MarkedPicture({64, 48}), c.options), {64, 64});
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->stored, QSize(64, 48));
    EXPECT_EQ(decoded->orientation, c.orientation);
  }
}

struct ConversionCase {
  const char* name;
  QByteArray (*file)();
};

void PrintTo(const ConversionCase& row, std::ostream* out) {
  *out << row.name;
}

class HeifConversionTest : public ::testing::TestWithParam<ConversionCase> {};

// The show converts the codec's planes a row at a time (heif/ycbcr_rows.h), and returns
// the orientation for the loader to apply: at full size and put upright, the shown
// pixels are libheif's own whole-picture conversion to RGBA, turned and cropped by
// libheif, bit for bit, for every layout, depth, matrix and range.
TEST_P(HeifConversionTest, ShowsWhatLibheifConvertsToRgba) {
  const QByteArray file = GetParam().file();
  ASSERT_FALSE(file.isEmpty());
  const QImage expected = ByLibheifRgba(file);
  QByteArray bytes = file;
  QBuffer buffer(&bytes);
  ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
  const std::optional<DecodedPicture> decoded =
      DecodeHeif(buffer, {[](QSize stored) { return stored; }});
  ASSERT_TRUE(decoded.has_value());
  EXPECT_TRUE(decoded->report.heifRows) << "not the row road";
  const QImage shown = Upright(decoded->pixels, TransformationOf(decoded->orientation));
  ASSERT_EQ(shown.size(), expected.size());
  int differing = 0;
  int largest = 0;
  for (int y = 0; y < expected.height(); ++y) {
    for (int x = 0; x < expected.width(); ++x) {
      const QRgb ours = shown.pixel(x, y);
      const QRgb theirs = expected.pixel(x, y);
      const int difference =
          std::max({std::abs(qRed(ours) - qRed(theirs)), std::abs(qGreen(ours) - qGreen(theirs)),
                    std::abs(qBlue(ours) - qBlue(theirs))});
      differing += difference > 0 ? 1 : 0;
      largest = std::max(largest, difference);
    }
  }
  EXPECT_EQ(differing, 0) << "pixels unlike libheif's RGBA conversion, by up to " << largest;
}

// heif-enc writes a picture of an odd size as a grid of one larger tile; its alpha plane
// likewise, and a grid with an alpha plane goes libheif's road. Pictures with alpha are of
// an even size.
const QSize kOddSize(97, 63);
const QSize kEvenSize(96, 64);

// The file with the matrix of its nclx colour boxes changed to `matrix`.
QByteArray WithMatrix(const QByteArray& file, std::uint16_t matrix) {
  return WithBoxes(file, "colr", [matrix](char* body) {
    if (QByteArrayView(body, 4) == "nclx") qToBigEndian(matrix, body + 8);
  });
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, HeifConversionTest,
    ::testing::Values(
        // heif-enc writes an nclx box (BT.601, full range) unless told otherwise.
        ConversionCase{"heic_420", [] { return Heic(Gradient(kOddSize)); }},
        ConversionCase{"heic_422",
                       [] {
                         return Heic(Gradient(kOddSize), {"-p", "chroma=422"});
                       }},
        ConversionCase{"heic_444_limited_bt709",
                       [] {
                         return Heic(Gradient(kOddSize), {"-p", "chroma=444", "--full_range_flag",
                                                          "0", "--matrix_coefficients", "1"});
                       }},
        ConversionCase{"heic_10_bit",
                       [] { return Heic(Gradient(kOddSize, QImage::Format_RGBX64)); }},
        ConversionCase{"heic_12_bit_444",
                       [] {
                         return Heic(Gradient(kOddSize, QImage::Format_RGBX64),
                                     {"-b", "12", "-p", "chroma=444"});
                       }},
        ConversionCase{
            "heic_monochrome",
            [] { return Heic(Gradient(kEvenSize).convertToFormat(QImage::Format_Grayscale8)); }},
        // A grid's monochrome tiles are converted as YCbCr with neutral chroma.
        ConversionCase{"heic_monochrome_grid_limited",
                       [] {
                         return Heic(Gradient(kOddSize).convertToFormat(QImage::Format_Grayscale8),
                                     {"--full_range_flag", "0"});
                       }},
        // Without a colour box libheif takes the stream's: here limited range, BT.709.
        ConversionCase{"heic_without_colour_box",
                       [] {
                         return testing::WithoutColourBox(
                             Heic(Gradient(kOddSize),
                                  {"--full_range_flag", "0", "--matrix_coefficients", "1"}));
                       }},
        ConversionCase{"heic_with_alpha", [] { return Heic(testing::RedBands(kEvenSize)); }},
        ConversionCase{"heic_10_bit_with_alpha",
                       [] { return Heic(Gradient(kEvenSize, QImage::Format_RGBA64)); }},
        ConversionCase{
            "avif_420_full_bt601",
            [] {
              return Avif(Gradient(kOddSize), {"-y", "420", "-r", "full", "--cicp", "1/13/6"});
            }},
        ConversionCase{
            "avif_420_limited_bt709",
            [] {
              return Avif(Gradient(kOddSize), {"-y", "420", "-r", "limited", "--cicp", "1/13/1"});
            }},
        ConversionCase{"avif_422_limited",
                       [] {
                         return Avif(Gradient(kOddSize), {"-y", "422", "-r", "limited"});
                       }},
        ConversionCase{
            "avif_444_limited_bt601",
            [] {
              return Avif(Gradient(kOddSize), {"-y", "444", "-r", "limited", "--cicp", "1/13/6"});
            }},
        ConversionCase{
            "avif_444_full_bt709",
            [] {
              return Avif(Gradient(kOddSize), {"-y", "444", "-r", "full", "--cicp", "1/13/1"});
            }},
        ConversionCase{"avif_400",
                       [] {
                         return Avif(Gradient(kOddSize), {"-y", "400"});
                       }},
        ConversionCase{"avif_400_10_bit_limited",
                       [] {
                         return Avif(Gradient(kOddSize), {"-y", "400", "-d", "10", "-r", "l"});
                       }},
        ConversionCase{"avif_10_bit_420",
                       [] {
                         return Avif(Gradient(kOddSize), {"-d", "10", "-y", "420"});
                       }},
        ConversionCase{
            "avif_10_bit_444_limited",
            [] {
              return Avif(Gradient(kOddSize), {"-d", "10", "-y", "444", "-r", "limited"});
            }},
        ConversionCase{"avif_12_bit_420_limited",
                       [] {
                         return Avif(Gradient(kOddSize, QImage::Format_RGBX64),
                                     {"-d", "12", "-y", "420", "-r", "limited"});
                       }},
        ConversionCase{
            "avif_12_bit_444",
            [] {
              return Avif(Gradient(kOddSize, QImage::Format_RGBX64), {"-d", "12", "-y", "444"});
            }},
        ConversionCase{"avif_with_alpha",
                       [] { return Avif(Gradient(kOddSize, QImage::Format_ARGB32)); }},
        ConversionCase{"avif_10_bit_with_alpha",
                       [] {
                         return Avif(Gradient(kOddSize, QImage::Format_RGBA64), {"-d", "10"});
                       }},
        ConversionCase{"avif_without_colour_box",
                       [] {
                         return testing::WithoutColourBox(
                             Avif(Gradient(kOddSize), {"-r", "limited", "--cicp", "1/13/1"}));
                       }},
        // Matrix 0: the planes are G, B and R.
        ConversionCase{"avif_gbr",
                       [] {
                         return Avif(Gradient(kOddSize), {"-y", "444", "--cicp", "1/13/0"});
                       }},
        ConversionCase{
            "avif_gbr_limited",
            [] {
              return Avif(Gradient(kOddSize), {"-y", "444", "-r", "limited", "--cicp", "1/13/0"});
            }},
        ConversionCase{"avif_ycgco",
                       [] {
                         return Avif(Gradient(kOddSize), {"-y", "444", "--cicp", "1/13/8"});
                       }},
        ConversionCase{"avif_bt2020",
                       [] {
                         return Avif(Gradient(kOddSize), {"-r", "limited", "--cicp", "9/16/9"});
                       }},
        // Matrices 12 and 13 take their coefficients from the primaries.
        ConversionCase{"avif_chromaticity_derived",
                       [] {
                         return Avif(Gradient(kOddSize), {"--cicp", "12/13/12"});
                       }},
        ConversionCase{"avif_unspecified_matrix",
                       [] {
                         return Avif(Gradient(kOddSize), {"--cicp", "2/2/2"});
                       }},
        // A matrix libheif does not know (3 is reserved) takes its defaults.
        ConversionCase{"avif_reserved_matrix",
                       [] {
                         return WithMatrix(Avif(Gradient(kOddSize), {"--cicp", "1/13/6"}), 3);
                       }},
        ConversionCase{"avif_turned_a_quarter",
                       [] {
                         return Avif(Gradient(kOddSize), {"--irot", "1"});
                       }},
        ConversionCase{"avif_turned_half",
                       [] {
                         return Avif(Gradient(kOddSize), {"--irot", "2"});
                       }},
        ConversionCase{"avif_turned_three_quarters",
                       [] {
                         return Avif(Gradient(kOddSize), {"--irot", "3"});
                       }},
        ConversionCase{"avif_mirrored_top_to_bottom",
                       [] {
                         return Avif(Gradient(kOddSize), {"--imir", "0"});
                       }},
        ConversionCase{"avif_mirrored_left_to_right",
                       [] {
                         return Avif(Gradient(kOddSize), {"--imir", "1"});
                       }},
        ConversionCase{"avif_turned_and_mirrored",
                       [] {
                         return Avif(Gradient(kOddSize), {"--irot", "1", "--imir", "0"});
                       }},
        ConversionCase{"avif_cropped",
                       [] {
                         return Avif(Gradient(kOddSize), {"--crop", "10,7,60,40"});
                       }},
        ConversionCase{"avif_cropped_then_turned",
                       [] {
                         return Avif(Gradient(kOddSize),
                                     {"--crop", "3,20,81,37", "--irot", "3", "--imir", "1"});
                       }}),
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

// A picture, or the tiles of a grid, declaring a size other than the one coded: 384 x 256,
// in tiles of 128 x 128 (avifenc's grid; heif-enc makes none).

const QSize kCoded(384, 256);
const QSize kTile(128, 128);

class HeifDeclaredSizeTest : public ::testing::TestWithParam<FileCase> {};

// libheif takes the declared size as it is and lays a grid's tiles out by theirs: a
// frame coded at another size would show as pixels out of place, so the picture is
// refused, by the show's decoders and by libheif's built-in ones.
TEST_P(HeifDeclaredSizeTest, RefusesAFrameOfAnotherSize) {
  const QByteArray file = GetParam().file();
  ASSERT_FALSE(file.isEmpty());
  for (const bool own : {true, false}) {
    SCOPED_TRACE(own ? "own decoders" : "built-in decoders");
    testing::ExpectInvalidPicture(DecodeHeif, file, {.ownHeifDecoders = own});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, HeifDeclaredSizeTest,
    ::testing::Values(
        FileCase{"heic_declaring_less",
                 [] {
                   return Declaring(Heic(MarkedPicture(kCoded)), kCoded, {376, 248});
                 }},
        FileCase{"heic_declaring_more",
                 [] {
                   return Declaring(Heic(MarkedPicture(kCoded)), kCoded, {392, 264});
                 }},
        FileCase{"avif_declaring_less",
                 [] {
                   return Declaring(Avif(MarkedPicture(kCoded)), kCoded, {376, 248});
                 }},
        FileCase{"avif_declaring_more",
                 [] {
                   return Declaring(Avif(MarkedPicture(kCoded)), kCoded, {392, 264});
                 }},
        FileCase{
            "avif_grid_tiles_declaring_less",
            [] {
              return Declaring(Avif(MarkedPicture(kCoded), {"--grid", "3x2"}), kTile, {120, 120});
            }},
        FileCase{
            "avif_grid_tiles_declaring_more",
            [] {
              return Declaring(Avif(MarkedPicture(kCoded), {"--grid", "3x2"}), kTile, {136, 136});
            }}),
    [](const auto& info) { return std::string(info.param.name); });

// The same files as they were coded show, on either decoders.
TEST(HeifAsCodedTest, ShowsAPictureAndAGridAtTheirSize) {
  const QByteArray files[] = {Heic(MarkedPicture(kCoded)), Avif(MarkedPicture(kCoded)),
                              Avif(MarkedPicture(kCoded), {"--grid", "3x2"})};
  for (const QByteArray& file : files) {
    for (const bool own : {true, false}) {
      const auto decoded = testing::DecodedFrom(DecodeHeif, file, kCoded, {.ownHeifDecoders = own});
      ASSERT_TRUE(decoded.has_value());
      EXPECT_EQ(decoded->stored, kCoded);
      testing::ExpectProbes(decoded->pixels, kMarkedProbes);
    }
  }
}

class HeifHostileTest : public ::testing::TestWithParam<FileCase> {};

// Hostile files, each in a process of its own: refused or shown, within memory.
TEST_P(HeifHostileTest, StaysWithinMemory) {
  testing::ExpectBombDefused(DecodeHeif, GetParam().file(), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Files, HeifHostileTest,
    ::testing::Values(
        FileCase{"heic_claiming_60000_square",
                 [] {
                   return ClaimingSquare(Heic(MarkedPicture({64, 48})), 60'000);
                 }},
        FileCase{"heic_declaring_less",
                 [] {
                   return Declaring(Heic(MarkedPicture(kCoded)), kCoded, {376, 248});
                 }},
        FileCase{
            "avif_grid_tiles_declaring_more",
            [] {
              return Declaring(Avif(MarkedPicture(kCoded), {"--grid", "3x2"}), kTile, {136, 136});
            }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vistrama
