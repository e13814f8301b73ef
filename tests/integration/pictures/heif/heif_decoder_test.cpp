#include "platform/pictures/heif/heif_decoder.h"

#include <gtest/gtest.h>
#include <libheif/heif.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QtEndian>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "integration/pictures/decoder_probe.h"
#include "integration/pictures/encoded_by_tool.h"
#include "integration/pictures/heif/heif_files.h"

namespace vistrama {
namespace {

using testing::DecodeCase;
using testing::FileCase;
using testing::kMarkedProbes;
using testing::MarkedPicture;

using testing::Avif;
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

// What libheif's own conversion to interleaved RGBA gives, composed over black.
QImage ByLibheifRgba(const QByteArray& file) {
  const std::unique_ptr<heif_context, void (*)(heif_context*)> context(heif_context_alloc(),
                                                                       heif_context_free);
  EXPECT_EQ(heif_context_read_from_memory_without_copy(context.get(), file.constData(),
                                                       static_cast<size_t>(file.size()), nullptr)
                .code,
            heif_error_Ok);
  heif_image_handle* handle = nullptr;
  EXPECT_EQ(heif_context_get_primary_image_handle(context.get(), &handle).code, heif_error_Ok);
  const std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle*)> held(
      handle, heif_image_handle_release);
  heif_decoding_options* options = heif_decoding_options_alloc();
  options->convert_hdr_to_8bit = 1;
  heif_image* decoded = nullptr;
  EXPECT_EQ(heif_decode_image(handle, &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGBA,
                              options)
                .code,
            heif_error_Ok);
  heif_decoding_options_free(options);
  const std::unique_ptr<heif_image, void (*)(const heif_image*)> image(decoded, heif_image_release);
  const int width = heif_image_get_width(decoded, heif_channel_interleaved);
  const int height = heif_image_get_height(decoded, heif_channel_interleaved);
  int stride = 0;
  const std::uint8_t* rows =
      heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
  QImage picture(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* rgba = rows + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < width; ++x, rgba += 4) {
      picture.setPixel(
          x, y, qRgb(rgba[0] * rgba[3] / 255, rgba[1] * rgba[3] / 255, rgba[2] * rgba[3] / 255));
    }
  }
  return picture;
}

struct ConversionCase {
  const char* name;
  QByteArray (*file)();
};

void PrintTo(const ConversionCase& row, std::ostream* out) {
  *out << row.name;
}

class HeifConversionTest : public ::testing::TestWithParam<ConversionCase> {};

// Opaque pictures are converted by libheif to three bytes a pixel, the others to four:
// at full size the shown pixels are libheif's RGBA conversion's, bit for bit.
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
  ASSERT_EQ(decoded->pixels.size(), expected.size());
  int differing = 0;
  for (int y = 0; y < expected.height(); ++y) {
    for (int x = 0; x < expected.width(); ++x) {
      if (qRgb(qRed(decoded->pixels.pixel(x, y)), qGreen(decoded->pixels.pixel(x, y)),
               qBlue(decoded->pixels.pixel(x, y))) != expected.pixel(x, y)) {
        ++differing;
      }
    }
  }
  EXPECT_EQ(differing, 0) << "pixels unlike libheif's RGBA conversion";
}

const QSize kOddSize(97, 63);

INSTANTIATE_TEST_SUITE_P(
    Encodings, HeifConversionTest,
    ::testing::Values(
        ConversionCase{"heic_420", [] { return Heic(Gradient(kOddSize)); }},
        ConversionCase{"heic_with_alpha",
                       [] {
                         return Heic(testing::RedBands({97, 63}));
                       }},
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
        ConversionCase{"avif_10_bit_420",
                       [] {
                         return Avif(Gradient(kOddSize), {"-d", "10", "-y", "420"});
                       }},
        ConversionCase{
            "avif_10_bit_444_limited",
            [] {
              return Avif(Gradient(kOddSize), {"-d", "10", "-y", "444", "-r", "limited"});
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
