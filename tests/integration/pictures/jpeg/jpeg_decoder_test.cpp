#include "platform/pictures/jpeg/jpeg_decoder.h"

#include <gtest/gtest.h>

// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "doubles/failure_matchers.h"
#include "integration/pictures/decoder_probe.h"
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

// What a decode gave: its pixels and what ran, or the failure it raised.
struct Outcome {
  std::int32_t failure = 0;
  QImage pixels;
  DecodeReport report;
};

DecodeRequest Exactly(QSize drawn) {
  return testing::DrawnAt(drawn);
}

// The pixels `decode` gives, or the failure it raises.
template <typename Decode>
Outcome OutcomeOf(Decode decode) {
  Outcome outcome;
  outcome.failure = FailureNumberOf([&] {
    std::optional<DecodedPicture> decoded = decode();
    outcome.pixels = std::move(decoded->pixels);
    outcome.report = decoded->report;
  });
  return outcome;
}

// Through a file, as the show reads pictures: split where the picture allows it and the
// options allow two threads.
Outcome FromFile(const QByteArray& jpeg, QSize drawn, const DecodeOptions& options = {}) {
  return OutcomeOf([&] { return testing::DecodedFrom(DecodeJpeg, jpeg, drawn, options); });
}

// Through a camera preview's buffer: split too; through a section of that buffer, a device
// that cannot be read at positions from another thread: one thread.
Outcome FromMemory(const QByteArray& jpeg, QSize drawn, bool asSection = false) {
  return OutcomeOf([&] {
    QBuffer buffer;
    buffer.setData(jpeg);
    buffer.open(QIODevice::ReadOnly);
    FileSection section(buffer, 0, jpeg.size());
    section.open(QIODevice::ReadOnly);
    return DecodeJpeg(asSection ? static_cast<QIODevice&>(section) : buffer, Exactly(drawn));
  });
}

Outcome OnOneThread(const QByteArray& jpeg, QSize drawn) {
  return FromMemory(jpeg, drawn, true);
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
// at every scale; pictures the split does not suit are decoded on one thread, and so is
// every picture that is allowed one thread only.
TEST_P(JpegHalvesTest, GivesThePixelsOfOneThread) {
  const IdentityCase& c = GetParam();
  const QByteArray jpeg = Compressed(Noise(c.size, 23), c.encoding);
  for (const QSize drawn : DrawnSizes(c.size)) {
    SCOPED_TRACE(::testing::Message() << "drawn at " << drawn.width() << "x" << drawn.height());
    const Outcome split = c.fromMemory ? FromMemory(jpeg, drawn) : FromFile(jpeg, drawn);
    const Outcome alone = OnOneThread(jpeg, drawn);
    const Outcome allowedOne = FromFile(jpeg, drawn, {.threads = 1});
    ASSERT_EQ(split.failure, 0);
    ASSERT_EQ(alone.failure, 0);
    ASSERT_EQ(allowedOne.failure, 0);
    EXPECT_EQ(split.report.jpegInHalves, c.split);
    EXPECT_EQ(split.report.threads, c.split ? 2 : 1);
    EXPECT_FALSE(alone.report.jpegInHalves);
    EXPECT_FALSE(allowedOne.report.jpegInHalves);
    EXPECT_EQ(allowedOne.report.threads, 1);
    ASSERT_EQ(split.pixels.size(), drawn);
    EXPECT_TRUE(split.pixels == alone.pixels);
    EXPECT_TRUE(allowedOne.pixels == alone.pixels);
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

QByteArray BigEndian32(std::uint32_t value) {
  QByteArray bytes(4, '\0');
  qToBigEndian(value, bytes.data());
  return bytes;
}

QByteArray Segment(std::uint8_t code, const QByteArray& body) {
  QByteArray segment("\xFF", 1);
  segment.append(static_cast<char>(code));
  segment.append(static_cast<char>((body.size() + 2) >> 8));
  segment.append(static_cast<char>((body.size() + 2) & 0xFF));
  return segment + body;
}

QByteArray Marked(QSize size, bool progressive = false) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(90);
  writer.setProgressiveScanWrite(progressive);
  EXPECT_TRUE(writer.write(testing::MarkedPicture(size)));
  return buffer.data();
}

// The JPEG with its frame header claiming another size.
QByteArray WithFrameSize(QByteArray jpeg, std::uint16_t width, std::uint16_t height) {
  for (qsizetype at = 2; at + 9 < jpeg.size(); ++at) {
    const auto code = static_cast<std::uint8_t>(jpeg[at + 1]);
    if (jpeg[at] == '\xFF' && (code == 0xC0 || code == 0xC2)) {
      qToBigEndian(height, jpeg.data() + at + 5);
      qToBigEndian(width, jpeg.data() + at + 7);
      return jpeg;
    }
  }
  ADD_FAILURE() << "no frame header";
  return jpeg;
}

// The JPEG with an EXIF segment that gives its orientation, right after start of image.
QByteArray WithOrientation(const QByteArray& jpeg, std::uint16_t orientation) {
  QByteArray tiff("II*\x00\x08\x00\x00\x00\x01\x00", 10);
  tiff.append("\x12\x01\x03\x00\x01\x00\x00\x00", 8);
  tiff.append(static_cast<char>(orientation)).append(QByteArray(7, '\0'));
  const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
  return jpeg.left(2) + Segment(0xE1, payload) + jpeg.mid(2);
}

// A JPEG of one colour in Adobe's inverted CMYK, as print workflows write them; Qt reads
// the bytes as 255 minus the ink.
QByteArray CmykJpeg(QSize size, const std::uint8_t (&inverted)[4]) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* bytes = nullptr;
  unsigned long length = 0;
  jpeg_mem_dest(&info, &bytes, &length);
  info.image_width = static_cast<JDIMENSION>(size.width());
  info.image_height = static_cast<JDIMENSION>(size.height());
  info.input_components = 4;
  info.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(static_cast<size_t>(size.width()) * 4);
  for (size_t at = 0; at < row.size(); ++at) row[at] = inverted[at % 4];
  JSAMPROW rows[] = {row.data()};
  while (info.next_scanline < info.image_height) jpeg_write_scanlines(&info, rows, 1);
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  QByteArray jpeg(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(length));
  std::free(bytes);
  return jpeg;
}

// The JPEG with its first Huffman table asking for three codes of length 1, of which
// there are only two. The header still reads; decoding fails.
QByteArray WithBadHuffmanTable(QByteArray jpeg) {
  const qsizetype table = jpeg.indexOf("\xFF\xC4") + 5;
  auto count = [&](int length) -> char& { return jpeg[table + length - 1]; };
  for (int length = 2; length <= 16 && count(1) < 3; ++length) {
    const char moved = static_cast<char>(std::min(3 - count(1), static_cast<int>(count(length))));
    count(1) = static_cast<char>(count(1) + moved);
    count(length) = static_cast<char>(count(length) - moved);
  }
  EXPECT_EQ(count(1), 3);
  return jpeg;
}

// A progressive JPEG whose scans carry no data: a DC scan of every component, then
// `scans` - 1 AC scans of the first. With `hidden`, the frame and everything up to the
// scan data follow FF 00 and a length: libjpeg skips FF 00 as junk and reads on, where a
// marker walk takes them for one segment and jumps over the frame.
QByteArray ProgressiveOfEmptyScans(std::uint16_t width, std::uint16_t height, int scans,
                                   int components, bool hidden) {
  const QByteArray quantisation = QByteArray(1, '\0') + QByteArray(64, '\1');
  QByteArray frame = QByteArray(1, 8) + BigEndian32((std::uint32_t{height} << 16) | width) +
                     QByteArray(1, static_cast<char>(components));
  QByteArray dcScan(1, static_cast<char>(components));
  for (int c = 1; c <= components; ++c) {
    frame.append(static_cast<char>(c)).append('\x11').append('\0');
    dcScan.append(static_cast<char>(c)).append('\0');
  }
  dcScan.append(QByteArray(3, '\0'));
  const QByteArray oneCode = QByteArray(1, '\1') + QByteArray(16, '\0');
  const QByteArray tables = QByteArray(1, '\0') + oneCode + QByteArray(1, '\x10') + oneCode;
  QByteArray headers = Segment(0xDB, quantisation) + Segment(0xC2, frame) + Segment(0xC4, tables) +
                       Segment(0xDA, dcScan);
  if (hidden) headers = Segment(0x00, headers);
  QByteArray jpeg = QByteArray("\xFF\xD8", 2) + headers + QByteArray(16, '\0');
  for (int scan = 1; scan < scans; ++scan) {
    jpeg += Segment(0xDA, QByteArray("\x01\x01\x00\x01\x3F\x00", 6));
  }
  return jpeg + QByteArray("\xFF\xD9", 2);
}

class JpegDecodeTest : public ::testing::TestWithParam<testing::DecodeCase> {};

TEST_P(JpegDecodeTest, DecodesAtTheDrawnSize) {
  testing::ExpectDecodedAsInRow(DecodeJpeg, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Files, JpegDecodeTest,
    ::testing::Values(testing::DecodeCase{"progressive",
                                          [] {
                                            return Marked({2400, 1800}, true);
                                          },
                                          {800, 600},
                                          {2400, 1800},
                                          {800, 600},
                                          testing::kMarkedProbes},
                      testing::DecodeCase{"cmyk",
                                          [] {
                                            return CmykJpeg({2400, 1800}, {255, 0, 0, 255});
                                          },
                                          {800, 600},
                                          {2400, 1800},
                                          {800, 600},
                                          {{0.5, 0.5, Qt::red}}},
                      testing::DecodeCase{"large_header_within_limits",
                                          [] {
                                            return WithFrameSize(Marked({64, 48}), 16000, 12000);
                                          },
                                          {800, 600},
                                          {16000, 12000},
                                          {800, 600},
                                          {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Orientation 6: the picture stands upright turned a quarter. The decoder is asked for
// the size in upright sides and decodes to it in stored sides; the turn is the loader's.
TEST(JpegOrientationTest, AsksInUprightSidesAndGivesTheOrientation) {
  QSize asked;
  QTemporaryFile file;
  ASSERT_TRUE(file.open());
  file.write(WithOrientation(Marked({1200, 800}), 6));
  file.seek(0);
  const auto picture = DecodeJpeg(file, {[&](QSize upright) {
                                    asked = upright;
                                    return QSize(400, 600);
                                  }});
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(asked, QSize(800, 1200));
  EXPECT_EQ(picture->orientation, 6);
  EXPECT_EQ(picture->stored, QSize(1200, 800));
  EXPECT_EQ(picture->pixels.size(), QSize(600, 400));
}

// The marked JPEG of 64 x 48, turned by its Exif segment, after 1000 XMP segments of
// 60 KB and before as many Exif segments of that size that leave it as stored: read past
// in a fraction of what they would take to keep, and the first Exif segment counts.
TEST(JpegSideDataTest, PassesOverThousandsOfSegments) {
  const QByteArray turned = WithOrientation(Marked({64, 48}), 6);
  const qsizetype exifEnd =
      4 + ((static_cast<std::uint8_t>(turned[4]) << 8) | static_cast<std::uint8_t>(turned[5]));
  const QByteArray xmp =
      Segment(0xE1, QByteArray("http://ns.adobe.com/xap/1.0/\0", 29).leftJustified(60000 - 2, ' '));
  const QByteArray upright = WithOrientation(QByteArray("\xFF\xD8", 2), 1);
  const QByteArray exif = Segment(0xE1, upright.mid(6).leftJustified(60000 - 2, ' '));
  QTemporaryFile file;
  ASSERT_TRUE(file.open());
  file.write(turned.left(2));
  for (int i = 0; i < 1000; ++i) file.write(xmp);
  file.write(turned.mid(2, exifEnd - 2));
  for (int i = 0; i < 1000; ++i) file.write(exif);
  file.write(turned.mid(exifEnd));
  file.flush();
  const QString path = file.fileName();
  const testing::ChildDecode outcome = testing::InChild([&] {
    QFile reading(path);
    reading.open(QIODevice::ReadOnly);
    const auto picture = DecodeJpeg(reading, Exactly({64, 64}));
    if (picture->orientation != 6) return QSize();
    return picture->pixels.size();
  });
  std::printf("2000 segments of 60 KB: failure %d, %dx%d, peak %lld MB, %.3f s\n", outcome.failure,
              outcome.wide, outcome.high, static_cast<long long>(outcome.peakKb / 1024),
              outcome.seconds);
  EXPECT_EQ(outcome.failure, 0);
  EXPECT_EQ(QSize(outcome.wide, outcome.high), QSize(64, 48)) << "or not turned";
  EXPECT_LT(outcome.peakKb, 300 * 1024);
}

QByteArray SmallPhoto(bool progressive = false) {
  return Marked({320, 240}, progressive);
}

class JpegHostileTest : public ::testing::TestWithParam<testing::FileCase> {};

TEST_P(JpegHostileTest, IsInvalidPicture) {
  testing::ExpectInvalidPicture(DecodeJpeg, GetParam().file());
}

INSTANTIATE_TEST_SUITE_P(
    Files, JpegHostileTest,
    ::testing::Values(
        testing::FileCase{"truncated", [] { return testing::FirstTwoThirds(SmallPhoto()); }},
        testing::FileCase{"truncated_progressive",
                          [] { return testing::FirstTwoThirds(SmallPhoto(true)); }},
        testing::FileCase{"without_its_end_marker", [] { return SmallPhoto().chopped(2); }},
        testing::FileCase{"progressive_without_its_last_bytes",
                          [] { return SmallPhoto(true).chopped(100); }},
        testing::FileCase{"huge_header", [] { return WithFrameSize(SmallPhoto(), 50000, 50000); }},
        testing::FileCase{"progressive_too_large_to_hold",
                          [] { return WithFrameSize(SmallPhoto(true), 16000, 16000); }},
        testing::FileCase{"bad_huffman_table", [] { return WithBadHuffmanTable(SmallPhoto()); }},
        testing::FileCase{"zero_high_header", [] { return WithFrameSize(SmallPhoto(), 320, 0); }},
        testing::FileCase{"progressive_frame_hidden_behind_junk",
                          [] { return ProgressiveOfEmptyScans(16384, 16384, 2, 3, true); }},
        testing::FileCase{"cmyk_progressive_frame_hidden_behind_junk",
                          [] { return ProgressiveOfEmptyScans(16384, 16384, 2, 4, true); }},
        testing::FileCase{"progressive_with_endless_scans",
                          [] { return ProgressiveOfEmptyScans(4000, 3000, 2000, 3, false); }},
        testing::FileCase{"few_empty_scans_over_many_blocks",
                          [] { return ProgressiveOfEmptyScans(10000, 8000, 20, 1, false); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vistrama
