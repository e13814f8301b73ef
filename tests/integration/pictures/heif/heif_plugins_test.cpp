#include "platform/pictures/heif/heif_plugins.h"

#include <gtest/gtest.h>
#include <libheif/heif.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QtEndian>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "integration/pictures/decoder_probe.h"
#include "integration/pictures/encoded_by_tool.h"
#include "integration/pictures/heif/heif_files.h"
#include "platform/pictures/heif/bmff_boxes.h"
#include "platform/pictures/heif/heif_decoder.h"

namespace vistrama {
namespace {

const QSize kOddSize(333, 201);

using testing::Avif;
using testing::Gradient;
using testing::Heic;
using testing::WithBoxes;

// The file with the length of the first unit in its media data made far longer than the
// data.
QByteArray WithOverlongUnit(QByteArray file) {
  const qsizetype at = file.indexOf("mdat");
  if (at >= 0 && at + 8 <= file.size())
    qToBigEndian(std::uint32_t{0x7FFFFFF0}, file.data() + at + 4);
  return file;
}

// The file with its image spatial extents claiming `width` x `height`.
QByteArray Claiming(const QByteArray& file, std::uint32_t width, std::uint32_t height) {
  return WithBoxes(file, "ispe", [width, height](char* body) {
    qToBigEndian(width, body + 4);
    qToBigEndian(height, body + 8);
  });
}

struct Decoded {
  heif_error_code code = heif_error_Ok;
  int width = 0;
  int height = 0;
  int lumaBits = 0;
  std::vector<std::uint8_t> bytes;  // rows of interleaved RGB(A), 16 bits a sample if deep
};

// The primary picture as libheif converts it, at the stream's own depth, through the
// show's decoders when they are given, else through libheif's built-in ones.
Decoded ByLibheif(const QByteArray& file, const OwnHeifDecoders* own) {
  Decoded decoded;
  const std::unique_ptr<heif_context, void (*)(heif_context*)> context(heif_context_alloc(),
                                                                       heif_context_free);
  if (own != nullptr) {
    EXPECT_EQ(own->LendTo(*context).code, heif_error_Ok);
  }
  heif_context_set_max_decoding_threads(context.get(), 2);
  heif_image_handle* handle = nullptr;
  heif_error error = heif_context_read_from_memory_without_copy(
      context.get(), file.constData(), static_cast<size_t>(file.size()), nullptr);
  if (error.code == heif_error_Ok) {
    error = heif_context_get_primary_image_handle(context.get(), &handle);
  }
  if (error.code != heif_error_Ok) {
    decoded.code = error.code;
    return decoded;
  }
  const std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle*)> held(
      handle, heif_image_handle_release);
  const bool alpha = heif_image_handle_has_alpha_channel(handle) != 0;
  decoded.lumaBits = heif_image_handle_get_luma_bits_per_pixel(handle);
  const bool deep = decoded.lumaBits > 8;
  const heif_chroma chroma =
      deep ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
           : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
  heif_image* image = nullptr;
  error = heif_decode_image(handle, &image, heif_colorspace_RGB, chroma, nullptr);
  if (error.code != heif_error_Ok) {
    decoded.code = error.code;
    return decoded;
  }
  const std::unique_ptr<heif_image, void (*)(const heif_image*)> owned(image, heif_image_release);
  decoded.width = heif_image_get_width(image, heif_channel_interleaved);
  decoded.height = heif_image_get_height(image, heif_channel_interleaved);
  const std::size_t rowBytes =
      static_cast<std::size_t>(decoded.width) * (alpha ? 4 : 3) * (deep ? 2 : 1);
  int stride = 0;
  const std::uint8_t* rows =
      heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
  for (int y = 0; y < decoded.height; ++y) {
    const std::uint8_t* row = rows + static_cast<std::ptrdiff_t>(y) * stride;
    decoded.bytes.insert(decoded.bytes.end(), row, row + rowBytes);
  }
  return decoded;
}

// Decodes through the show's decoders or libheif's built-in ones, and counts the frames
// the show's delivered.
struct Route {
  Decoded decoded;
  std::int64_t ownFrames = 0;
};

// The show's decoders learn the sizes the file's items declare, as the loader lends them.
Route DecodedBy(bool own, const QByteArray& file) {
  if (!own) return Route{ByLibheif(file, nullptr), 0};
  const std::optional<QByteArrayView> meta = TopLevelBox(file, "meta");
  const std::vector<DeclaredSize> declared =
      meta ? CodedItemSizes(*meta).value_or(std::vector<DeclaredSize>{})
           : std::vector<DeclaredSize>{};
  const OwnHeifDecoders decoders(2, declared);
  Decoded decoded = ByLibheif(file, &decoders);
  return Route{std::move(decoded), decoders.Frames()};
}

struct PluginCase {
  const char* name;
  QByteArray (*file)();
  int lumaBits = 8;
};

void PrintTo(const PluginCase& row, std::ostream* out) {
  *out << row.name;
}

class HeifPluginTest : public ::testing::TestWithParam<PluginCase> {};

// Every colour detail a codec hands on (range, matrix, primaries, depth, crop, chroma
// layout) reaches libheif's conversion the same way from both decoders.
TEST_P(HeifPluginTest, DecodesTheSameBytesAsLibheifsOwnDecoder) {
  const QByteArray file = GetParam().file();
  ASSERT_FALSE(file.isEmpty());
  const Route builtIn = DecodedBy(false, file);
  const Route own = DecodedBy(true, file);
  ASSERT_EQ(builtIn.decoded.code, heif_error_Ok);
  ASSERT_EQ(own.decoded.code, heif_error_Ok);
  EXPECT_EQ(builtIn.decoded.lumaBits, GetParam().lumaBits) << "the encoder made another depth";
  EXPECT_GT(own.ownFrames, 0) << "the show's decoder was not the one used";
  ASSERT_EQ(own.decoded.width, builtIn.decoded.width);
  ASSERT_EQ(own.decoded.height, builtIn.decoded.height);
  std::size_t differing = 0;
  for (std::size_t at = 0; at < own.decoded.bytes.size(); ++at) {
    differing += own.decoded.bytes[at] != builtIn.decoded.bytes[at] ? 1 : 0;
  }
  EXPECT_EQ(differing, 0u) << "bytes unlike the built-in decoder's, of "
                           << own.decoded.bytes.size();
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, HeifPluginTest,
    ::testing::Values(
        PluginCase{"heic_420", [] { return Heic(Gradient(kOddSize)); }},
        PluginCase{"heic_444_limited_bt709",
                   [] {
                     return Heic(Gradient(kOddSize), {"-p", "chroma=444", "--full_range_flag", "0",
                                                      "--matrix_coefficients", "1"});
                   }},
        PluginCase{"heic_with_alpha",
                   [] { return Heic(Gradient(kOddSize, QImage::Format_ARGB32)); }},
        PluginCase{"heic_10_bit", [] { return Heic(Gradient(kOddSize, QImage::Format_RGBX64)); },
                   10},
        PluginCase{"heic_without_colour_box",
                   [] {
                     return testing::WithoutColourBox(
                         Heic(Gradient(kOddSize),
                              {"--full_range_flag", "0", "--matrix_coefficients", "1"}));
                   }},
        PluginCase{
            "avif_420_full_bt601",
            [] {
              return Avif(Gradient(kOddSize), {"-y", "420", "-r", "full", "--cicp", "1/13/6"});
            }},
        PluginCase{
            "avif_420_limited_bt709",
            [] {
              return Avif(Gradient(kOddSize), {"-y", "420", "-r", "limited", "--cicp", "1/13/1"});
            }},
        PluginCase{"avif_422",
                   [] {
                     return Avif(Gradient(kOddSize), {"-y", "422"});
                   }},
        PluginCase{"avif_444",
                   [] {
                     return Avif(Gradient(kOddSize), {"-y", "444"});
                   }},
        PluginCase{"avif_400",
                   [] {
                     return Avif(Gradient(kOddSize), {"-y", "400"});
                   }},
        PluginCase{
            "avif_10_bit_420",
            [] {
              return Avif(Gradient(kOddSize, QImage::Format_RGBX64), {"-d", "10", "-y", "420"});
            },
            10},
        PluginCase{"avif_10_bit_444_limited",
                   [] {
                     return Avif(Gradient(kOddSize, QImage::Format_RGBX64),
                                 {"-d", "10", "-y", "444", "-r", "limited"});
                   },
                   10},
        PluginCase{
            "avif_12_bit_444",
            [] {
              return Avif(Gradient(kOddSize, QImage::Format_RGBX64), {"-d", "12", "-y", "444"});
            },
            12},
        PluginCase{"avif_with_alpha",
                   [] { return Avif(Gradient(kOddSize, QImage::Format_ARGB32)); }},
        PluginCase{"avif_without_colour_box",
                   [] {
                     return testing::WithoutColourBox(
                         Avif(Gradient(kOddSize), {"-r", "limited", "--cicp", "1/13/1"}));
                   }},
        PluginCase{"avif_grid_of_six_tiles",
                   [] {
                     return Avif(Gradient({384, 256}), {"--grid", "3x2"});
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// A damaged stream is an error from the show's decoder, and an Invalid picture from the
// loader, never a read past the item.
TEST(HeifPluginFailureTest, UnitLongerThanItsItemIsRefused) {
  const QByteArray file = WithOverlongUnit(Heic(Gradient({64, 48})));
  const Route own = DecodedBy(true, file);
  EXPECT_NE(own.decoded.code, heif_error_Ok);
  testing::ExpectInvalidPicture(DecodeHeif, file);
}

// A stream whose frame is larger than its file's items declare (4160 x 4160 in a file that
// claims 64 x 48): refused before the codec allocates the frame.
TEST(HeifPluginFailureTest, FrameLargerThanItsContainerSaysIsRefused) {
  QImage flat(4160, 4160, QImage::Format_RGB32);
  flat.fill(Qt::gray);
  const std::pair<const char*, QByteArray> files[] = {
      {"heic", Heic(flat, {"-q", "50", "-p", "preset=ultrafast"})},
      {"avif", Avif(flat)},
  };
  for (const auto& [kind, encoded] : files) {
    SCOPED_TRACE(kind);
    ASSERT_FALSE(encoded.isEmpty());
    const QByteArray file = Claiming(encoded, 64, 48);
    const Route own = DecodedBy(true, file);
    EXPECT_NE(own.decoded.code, heif_error_Ok);
    EXPECT_EQ(own.ownFrames, 0);
    testing::ExpectInvalidPicture(DecodeHeif, file);
  }
}

// A picture and the frames the show's decoders deliver for it: one for each tile of a
// grid, and one for an alpha plane, which is an item of its own.
struct ChoiceCase {
  const char* name;
  QByteArray (*file)();
  std::int64_t frames;
};

const ChoiceCase kChoices[] = {
    {"heic", [] { return Heic(Gradient(kOddSize)); }, 1},
    {"heic_with_alpha", [] { return Heic(Gradient(kOddSize, QImage::Format_ARGB32)); }, 2},
    {"avif", [] { return Avif(Gradient(kOddSize)); }, 1},
    {"avif_grid_of_six_tiles",
     [] {
       return Avif(Gradient({384, 256}), {"--grid", "3x2"});
     },
     6},
};

// Large enough for each picture whole.
const QSize kWhole(1000, 1000);

// Each decode takes the show's decoders or libheif's built-in ones as its options say,
// also for every tile of a grid, and reports the frames the show's delivered to it; the
// pixels are the same either way and on one thread.
TEST(HeifDecoderChoiceTest, TakesTheDecodersItsOptionsName) {
  for (const ChoiceCase& c : kChoices) {
    SCOPED_TRACE(c.name);
    const QByteArray file = c.file();
    ASSERT_FALSE(file.isEmpty());
    const auto own = testing::DecodedFrom(DecodeHeif, file, kWhole);
    const auto oneThread = testing::DecodedFrom(DecodeHeif, file, kWhole, {.threads = 1});
    const auto builtIn = testing::DecodedFrom(DecodeHeif, file, kWhole, {.ownHeifDecoders = false});
    ASSERT_TRUE(own.has_value());
    ASSERT_TRUE(oneThread.has_value());
    ASSERT_TRUE(builtIn.has_value());
    EXPECT_EQ(own->report.ownHeifFrames, c.frames);
    EXPECT_EQ(own->report.threads, 2);
    EXPECT_EQ(oneThread->report.ownHeifFrames, c.frames);
    EXPECT_EQ(oneThread->report.threads, 1);
    EXPECT_EQ(builtIn->report.ownHeifFrames, 0);
    EXPECT_TRUE(oneThread->pixels == own->pixels);
    EXPECT_TRUE(builtIn->pixels == own->pixels);
  }
}

// Decodes on two threads at once each count the frames delivered to them alone, whichever
// threads libheif decodes the tiles of a grid on.
TEST(HeifDecoderChoiceTest, CountsTheFramesOfEachDecodeApart) {
  const QByteArray grid = kChoices[3].file();
  const QByteArray single = kChoices[0].file();
  const auto decodeRounds = [](const QByteArray& file, std::int64_t frames) {
    int miscounted = 0;
    for (int round = 0; round < 4; ++round) {
      const auto decoded = testing::DecodedFrom(DecodeHeif, file, kWhole);
      if (!decoded || decoded->report.ownHeifFrames != frames) ++miscounted;
    }
    return miscounted;
  };
  int gridMiscounted = 0;
  std::thread other([&] { gridMiscounted = decodeRounds(grid, 6); });
  const int singleMiscounted = decodeRounds(single, 1);
  other.join();
  EXPECT_EQ(gridMiscounted, 0);
  EXPECT_EQ(singleMiscounted, 0);
}

// The show's decoders are lent to the context of one decode and never registered with
// libheif for the whole process, so a context that is not lent them has only the
// built-in ones.
TEST(HeifDecoderChoiceTest, LeavesLibheifsOwnListOfDecodersAlone) {
  ASSERT_TRUE(testing::DecodedFrom(DecodeHeif, Heic(Gradient(kOddSize)), kWhole).has_value());
  ASSERT_TRUE(testing::DecodedFrom(DecodeHeif, Avif(Gradient(kOddSize)), kWhole).has_value());
  for (const heif_compression_format format : {heif_compression_HEVC, heif_compression_AV1}) {
    const heif_decoder_descriptor* descriptors[16];
    const int count = heif_get_decoder_descriptors(format, descriptors, 16);
    EXPECT_GT(count, 0) << "libheif has no built-in decoder for format " << format;
    for (int at = 0; at < count; ++at) {
      const char* id = heif_decoder_descriptor_get_id_name(descriptors[at]);
      EXPECT_TRUE(id == nullptr || std::strncmp(id, "vistrama", 8) != 0) << id;
    }
  }
}

}  // namespace
}  // namespace vistrama
