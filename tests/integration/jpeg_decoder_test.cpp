#include "platform/pictures/jpeg_decoder.h"

#include <gtest/gtest.h>

// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QRandomGenerator>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "decoder_probe.h"
#include "doubles/failure_matchers.h"
#include "platform/pictures/file_section.h"

namespace vistrama {
namespace {

using testing::FailureNumberOf;
using testing::NumberOf;

enum class Colours { k420, k422, k440, k444, kGrey, kCmyk };

// How a picture is compressed: its colours and sampling, and where restart markers go,
// every `restartRows` rows of MCUs or every `restartMcus` MCUs.
struct Encoding {
  Colours colours = Colours::k420;
  int restartRows = 0;
  unsigned restartMcus = 0;
  bool progressive = false;
};

QImage Noise(QSize size, std::uint32_t seed) {
  QImage picture(size, QImage::Format_RGB32);
  QRandomGenerator random(seed);
  for (int y = 0; y < size.height(); ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(picture.scanLine(y));
    // Noise over smooth shades, so that both the DC and the AC coefficients vary.
    for (int x = 0; x < size.width(); ++x) {
      const std::uint32_t shade =
          static_cast<std::uint32_t>((x + y) * 255 / (size.width() + size.height()));
      row[x] = (random.generate() & 0x3F3F3F) + (shade * 0x010101) / 2;
    }
  }
  return picture;
}

QByteArray Compressed(const QImage& picture, const Encoding& encoding) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* bytes = nullptr;
  unsigned long length = 0;
  jpeg_mem_dest(&info, &bytes, &length);
  info.image_width = static_cast<JDIMENSION>(picture.width());
  info.image_height = static_cast<JDIMENSION>(picture.height());
  const bool grey = encoding.colours == Colours::kGrey;
  const bool cmyk = encoding.colours == Colours::kCmyk;
  info.input_components = grey ? 1 : cmyk ? 4 : 3;
  info.in_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  const int across[] = {2, 2, 1, 1, 1, 1};
  const int down[] = {2, 1, 2, 1, 1, 1};
  info.comp_info[0].h_samp_factor = across[static_cast<int>(encoding.colours)];
  info.comp_info[0].v_samp_factor = down[static_cast<int>(encoding.colours)];
  info.restart_in_rows = encoding.restartRows;
  info.restart_interval = encoding.restartMcus;
  if (encoding.progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(static_cast<size_t>(picture.width()) * 4);
  JSAMPROW rows[] = {row.data()};
  while (info.next_scanline < info.image_height) {
    const auto* pixels =
        reinterpret_cast<const QRgb*>(picture.constScanLine(static_cast<int>(info.next_scanline)));
    for (int x = 0; x < picture.width(); ++x) {
      const auto channel = [&](int c) {
        const int values[] = {qRed(pixels[x]), qGreen(pixels[x]), qBlue(pixels[x]),
                              qGray(pixels[x])};
        return static_cast<JSAMPLE>(values[c]);
      };
      for (int c = 0; c < info.input_components; ++c) {
        row[static_cast<size_t>(x * info.input_components + c)] = channel(grey ? 0 : c);
      }
    }
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  QByteArray jpeg(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(length));
  std::free(bytes);
  return jpeg;
}

// What a decode gave: its pixels, or the failure it raised.
struct Outcome {
  std::int32_t failure = 0;
  QImage pixels;
};

DecodeSizeFor Exactly(QSize drawn) {
  return [drawn](QSize stored) { return drawn.boundedTo(stored); };
}

// Through a file, as the show reads pictures: split where the picture allows it.
Outcome FromFile(const QByteArray& jpeg, QSize drawn) {
  Outcome outcome;
  outcome.failure = FailureNumberOf(
      [&] { outcome.pixels = testing::DecodedFrom(DecodeJpeg, jpeg, drawn)->pixels; });
  return outcome;
}

// Through a camera preview's buffer: split too.
Outcome FromMemory(const QByteArray& jpeg, QSize drawn) {
  Outcome outcome;
  outcome.failure = FailureNumberOf([&] {
    QBuffer buffer;
    buffer.setData(jpeg);
    buffer.open(QIODevice::ReadOnly);
    outcome.pixels = DecodeJpeg(buffer, Exactly(drawn))->pixels;
  });
  return outcome;
}

// Through a device that cannot be read at positions from another thread: one thread.
Outcome OnOneThread(const QByteArray& jpeg, QSize drawn) {
  Outcome outcome;
  outcome.failure = FailureNumberOf([&] {
    QBuffer buffer;
    buffer.setData(jpeg);
    buffer.open(QIODevice::ReadOnly);
    FileSection section(buffer, 0, jpeg.size());
    section.open(QIODevice::ReadOnly);
    outcome.pixels = DecodeJpeg(section, Exactly(drawn))->pixels;
  });
  return outcome;
}

// The sizes each scale of libjpeg gives exactly, one just below the full size (averaged
// down from full-size rows) and one a third of it (from half-size rows).
std::vector<QSize> DrawnSizes(QSize stored) {
  std::vector<QSize> sizes;
  for (const int eighths : {8, 4, 2, 1}) {
    sizes.emplace_back((stored.width() * eighths + 7) / 8, (stored.height() * eighths + 7) / 8);
  }
  sizes.push_back(stored * 0.9);
  sizes.push_back(stored / 3);
  return sizes;
}

struct IdentityCase {
  const char* name;
  QSize size;
  Encoding encoding;
  bool split;
  bool fromMemory = false;
};

void PrintTo(const IdentityCase& c, std::ostream* out) {
  *out << c.name;
}

class JpegHalvesTest : public ::testing::TestWithParam<IdentityCase> {};

// Decoded in two halves or on one thread, a picture comes out the same to the last bit
// at every scale; pictures the split does not suit are decoded on one thread.
TEST_P(JpegHalvesTest, GivesThePixelsOfOneThread) {
  const IdentityCase& c = GetParam();
  const QByteArray jpeg = Compressed(Noise(c.size, 23), c.encoding);
  for (const QSize drawn : DrawnSizes(c.size)) {
    SCOPED_TRACE(::testing::Message() << "drawn at " << drawn.width() << "x" << drawn.height());
    const std::int64_t before = JpegPicturesDecodedInHalves();
    const Outcome split = c.fromMemory ? FromMemory(jpeg, drawn) : FromFile(jpeg, drawn);
    EXPECT_EQ(JpegPicturesDecodedInHalves() - before, c.split ? 1 : 0);
    const Outcome alone = OnOneThread(jpeg, drawn);
    ASSERT_EQ(split.failure, 0);
    ASSERT_EQ(alone.failure, 0);
    ASSERT_EQ(split.pixels.size(), drawn);
    EXPECT_TRUE(split.pixels == alone.pixels);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, JpegHalvesTest,
    ::testing::Values(
        IdentityCase{"colour_420_restart_every_row", {1203, 877}, {Colours::k420, 1}, true},
        IdentityCase{"colour_420_restart_every_three_rows", {1203, 877}, {Colours::k420, 3}, true},
        IdentityCase{"colour_422_restart_every_row", {1201, 879}, {Colours::k422, 1}, true},
        IdentityCase{"colour_440_restart_every_row", {1201, 879}, {Colours::k440, 1}, true},
        IdentityCase{"colour_444_restart_every_two_rows", {1025, 1031}, {Colours::k444, 2}, true},
        IdentityCase{"grey_restart_every_row", {1203, 877}, {Colours::kGrey, 1}, true},
        IdentityCase{"cmyk_restart_every_row", {1024, 1024}, {Colours::kCmyk, 1}, true},
        // 7 MCUs against 76 a row: a restart marker starts a row every 14 rows.
        IdentityCase{"restart_every_7_mcus", {1203, 877}, {Colours::k420, 0, 7}, true},
        // 16 rows between markers: the nearest usable marker is at the top.
        IdentityCase{"restart_too_far_apart", {1203, 877}, {Colours::k420, 16}, false},
        IdentityCase{"no_restart_markers", {1203, 877}, {Colours::k420, 0}, false},
        IdentityCase{
            "progressive_with_restart_markers", {1203, 877}, {Colours::k420, 1, 0, true}, false},
        IdentityCase{"below_a_megapixel", {1000, 700}, {Colours::k420, 1}, false},
        IdentityCase{"from_memory", {1203, 877}, {Colours::k420, 1}, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Where the restart markers of the scan's data are.
std::vector<qsizetype> RestartMarkers(const QByteArray& jpeg) {
  std::vector<qsizetype> markers;
  for (qsizetype at = jpeg.indexOf("\xFF\xDA"); at + 1 < jpeg.size(); ++at) {
    const auto code = static_cast<std::uint8_t>(jpeg[at + 1]);
    if (jpeg[at] == '\xFF' && code >= 0xD0 && code <= 0xD7) markers.push_back(at);
  }
  return markers;
}

// 4:2:0 at 1203 x 877: 55 rows of MCUs, a marker after each but the last; the lower
// half's data starts after marker 23.
QByteArray Photo() {
  static const QByteArray photo = Compressed(Noise({1203, 877}, 5), {Colours::k420, 1});
  return photo;
}

QByteArray Garbled(QByteArray jpeg, qsizetype at) {
  for (qsizetype k = at; k < at + 40; ++k) jpeg[k] = static_cast<char>(jpeg[k] & 0x5A);
  return jpeg;
}

QByteArray WithoutMarkers(QByteArray jpeg, int first, int count) {
  const std::vector<qsizetype> markers = RestartMarkers(jpeg);
  for (int k = first + count - 1; k >= first; --k) jpeg.remove(markers[static_cast<size_t>(k)], 2);
  return jpeg;
}

QByteArray Renumbered(QByteArray jpeg, int marker) {
  const qsizetype at = RestartMarkers(jpeg)[static_cast<size_t>(marker)] + 1;
  jpeg[at] = static_cast<char>(0xD0 + (marker + 3) % 8);
  return jpeg;
}

qsizetype MarkerAt(int marker) {
  return RestartMarkers(Photo())[static_cast<size_t>(marker)];
}

struct DamageCase {
  const char* name;
  std::function<QByteArray()> file;
  bool refused;
};

void PrintTo(const DamageCase& c, std::ostream* out) {
  *out << c.name;
}

class JpegDamagedHalvesTest : public ::testing::TestWithParam<DamageCase> {};

// Damage on either side of the split is refused or shown just as one thread does it.
TEST_P(JpegDamagedHalvesTest, EndsAsOneThreadEnds) {
  const QByteArray jpeg = GetParam().file();
  for (const QSize drawn : {QSize(1203, 877), QSize(400, 292)}) {
    SCOPED_TRACE(::testing::Message() << "drawn at " << drawn.width() << "x" << drawn.height());
    const Outcome split = FromFile(jpeg, drawn);
    const Outcome alone = OnOneThread(jpeg, drawn);
    EXPECT_EQ(split.failure, alone.failure);
    EXPECT_EQ(split.failure, GetParam().refused ? NumberOf(FailureNumber::InvalidPicture) : 0);
    EXPECT_TRUE(split.pixels == alone.pixels);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, JpegDamagedHalvesTest,
    ::testing::Values(
        DamageCase{"garbled_above_the_split", [] { return Garbled(Photo(), MarkerAt(10) + 9); },
                   false},
        DamageCase{"garbled_right_after_the_split",
                   [] { return Garbled(Photo(), MarkerAt(23) + 2); }, false},
        DamageCase{"garbled_below_the_split", [] { return Garbled(Photo(), MarkerAt(40) + 9); },
                   false},
        DamageCase{"marker_missing_above", [] { return WithoutMarkers(Photo(), 10, 1); }, false},
        DamageCase{"marker_of_the_split_missing", [] { return WithoutMarkers(Photo(), 23, 1); },
                   false},
        DamageCase{"marker_missing_below", [] { return WithoutMarkers(Photo(), 40, 1); }, false},
        // Numbered 0 to 7 in turn, eight missing markers leave the numbers in order.
        DamageCase{"eight_markers_missing_above", [] { return WithoutMarkers(Photo(), 5, 8); },
                   false},
        DamageCase{"eight_markers_missing_below", [] { return WithoutMarkers(Photo(), 30, 8); },
                   false},
        DamageCase{"marker_of_the_split_misnumbered", [] { return Renumbered(Photo(), 23); },
                   false},
        DamageCase{"cut_short_above_the_split", [] { return Photo().left(MarkerAt(10)); }, true},
        DamageCase{"cut_short_below_the_split", [] { return Photo().left(MarkerAt(40)); }, true},
        DamageCase{"without_its_end_marker", [] { return Photo().chopped(2); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vistrama
