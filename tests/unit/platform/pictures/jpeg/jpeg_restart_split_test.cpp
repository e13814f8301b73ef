#include "platform/pictures/jpeg/jpeg_restart_split.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>

#include "platform/pictures/jpeg/jpeg_decompressor.h"
#include "platform/pictures/jpeg/jpeg_sources.h"
#include "platform/pictures/positioned_file.h"

namespace vistrama {
namespace {

constexpr unsigned kSof0 = 0xC0;

std::string Bytes(std::initializer_list<unsigned> bytes) {
  std::string out;
  for (const unsigned byte : bytes) out += static_cast<char>(byte);
  return out;
}

std::string Segment(unsigned marker, const std::string& payload) {
  const auto length = static_cast<unsigned>(payload.size() + 2);
  return Bytes({0xFF, marker, length >> 8, length & 0xFF}) + payload;
}

const std::string kStart = Bytes({0xFF, 0xD8});
const std::string kEnd = Bytes({0xFF, 0xD9});
const std::string kTables = Segment(0xDB, std::string(1, '\0') + std::string(64, '\x01'));

// A frame header of one grey component, or of three sampled 4:2:0.
std::string Frame(unsigned height, unsigned width = 1024, unsigned marker = kSof0,
                  bool colour = false) {
  std::string frame = Bytes({8, height >> 8, height & 0xFF, width >> 8, width & 0xFF});
  frame += colour ? Bytes({3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1}) : Bytes({1, 1, 0x11, 0});
  return Segment(marker, frame);
}

std::string Interval(unsigned mcus) {
  return Segment(0xDD, Bytes({mcus >> 8, mcus & 0xFF}));
}

std::string ScanHeader(int components = 1) {
  std::string scan = Bytes({static_cast<unsigned>(components)});
  for (int c = 1; c <= components; ++c) scan += Bytes({static_cast<unsigned>(c), 0x00});
  return Segment(0xDA, scan + Bytes({0, 63, 0}));
}

std::string Rst(int number) {
  return Bytes({0xFF, 0xD0 + static_cast<unsigned>(number % 8)});
}

// Restart markers numbered from `first`, each after a byte of entropy-coded data.
std::string Markers(int count, int first = 0) {
  std::string out;
  for (int i = 0; i < count; ++i) out += "\x11" + Rst(first + i);
  return out;
}

constexpr JDIMENSION kHeight = 64;
const std::string kHeader = kStart + kTables + Frame(kHeight) + Interval(8) + ScanHeader();
const auto kHeaderEnd = static_cast<std::int64_t>(kHeader.size());
const auto kHeightAt = static_cast<std::int64_t>((kStart + kTables).size() + 5);

std::optional<JpegSplice> Splice(const std::string& file, std::int64_t headerEnd,
                                 std::int64_t markersBefore, std::stop_token stop = {}) {
  QByteArray bytes = QByteArray::fromStdString(file);
  QBuffer buffer(&bytes);
  EXPECT_TRUE(buffer.open(QIODevice::ReadOnly));
  const std::optional<PositionedFile> positioned = PositionedFile::Of(buffer);
  EXPECT_TRUE(positioned.has_value());
  JpegRestartSplit split;
  split.markersBefore = markersBefore;
  split.lowerHeight = 24;
  return FindSplice(*positioned, headerEnd, kHeight, split, std::move(stop));
}

// Where the lower decoder's data starts, counted from the scan's data.
std::optional<std::int64_t> DataFrom(const std::string& scan, std::int64_t markersBefore) {
  const std::optional<JpegSplice> splice = Splice(kHeader + scan, kHeaderEnd, markersBefore);
  if (!splice) return std::nullopt;
  EXPECT_EQ(splice->headerEnd, kHeaderEnd);
  EXPECT_EQ(splice->heightAt, kHeightAt);
  EXPECT_EQ(splice->height, 24);
  return splice->dataFrom - kHeaderEnd;
}

TEST(JpegFindSplice, FindsTheDataAfterTheRestartMarkerCounted) {
  const std::string piece(65535, '\x22');  // the scan is read 64 KiB at a time
  const std::string stuffed = Bytes({0xFF, 0x00});
  const struct {
    const char* what;
    std::string scan;
    std::int64_t markersBefore;
    std::optional<std::int64_t> dataFrom;
  } cases[] = {
      {"no restart markers", "\x11\x22" + stuffed + "\x33" + kEnd, 1, std::nullopt},
      {"markers only in the upper half", Markers(8) + "\x11" + kEnd, 9, std::nullopt},
      {"the data ends before the marker", Markers(8), 9, std::nullopt},
      {"no data", "", 1, std::nullopt},
      {"a marker at the very start", Rst(0) + "\x11" + kEnd, 1, 2},
      {"a marker at the very end", Markers(8), 8, 24},
      {"the eighth", Markers(16) + kEnd, 8, 24},
      {"numbering round again", Markers(12) + kEnd, 10, 30},
      {"stuffed bytes", stuffed + stuffed + Rst(0) + stuffed + Rst(1) + kEnd, 2, 10},
      {"a stuffed byte just before", stuffed + Rst(0) + kEnd, 1, 4},
      {"fill bytes before a marker", Bytes({0x11, 0xFF, 0xFF, 0xFF, 0xD0}) + kEnd, 1, 5},
      {"an RST out of sequence", Rst(0) + Rst(2) + kEnd, 2, std::nullopt},
      {"an RST repeated", Rst(0) + Rst(0) + kEnd, 2, std::nullopt},
      {"a first RST other than RST0", Rst(1) + kEnd, 1, std::nullopt},
      {"an RST out of sequence after the one counted", Rst(0) + Rst(1) + Rst(3), 2, 4},
      {"the end of image first", Rst(0) + kEnd + Rst(1), 2, std::nullopt},
      {"a table in the data", Rst(0) + Segment(0xC4, "") + Rst(1), 2, std::nullopt},
      {"TEM in the data", Bytes({0xFF, 0x01}) + Rst(0), 1, std::nullopt},
      {"a start of image in the data", kStart + Rst(0), 1, std::nullopt},
      {"cut between FF and its code", "\x11" + Bytes({0xFF}), 1, std::nullopt},
      {"a marker across two pieces", piece + Rst(0) + kEnd, 1, 65537},
      {"a stuffed byte across two pieces", piece + stuffed + Rst(0) + kEnd, 1, 65539},
      {"an end of image across two pieces", piece + kEnd + Rst(0), 1, std::nullopt},
      {"fill bytes across two pieces", piece.substr(1) + Bytes({0xFF, 0xFF, 0xFF, 0xD0}), 1, 65538},
  };
  for (const auto& c : cases) EXPECT_EQ(DataFrom(c.scan, c.markersBefore), c.dataFrom) << c.what;
}

TEST(JpegFindSplice, WalksTheHeaderAsLibjpegRead) {
  const std::string frame = Frame(kHeight);
  const std::string interval = Interval(8);
  const std::string scan = ScanHeader();
  const std::string huffman = Segment(0xC4, std::string(17, '\0'));
  const struct {
    const char* what;
    std::string header;
    std::int64_t headerEnd;  // past the header when 0; from its end when negative
    std::optional<std::int64_t> heightAt;
  } cases[] = {
      {"the tables after the frame", kStart + frame + kTables + huffman + interval + scan, 0, 7},
      {"fill bytes before a segment",
       kStart + Bytes({0xFF, 0xFF}) + kTables + frame + interval + scan, 0, kHeightAt + 2},
      {"extended Huffman coding", kStart + Frame(kHeight, 1024, 0xC1) + interval + scan, 0, 7},
      {"progressive", kStart + Frame(kHeight, 1024, 0xC2) + interval + scan, 0, std::nullopt},
      {"lossless", kStart + Frame(kHeight, 1024, 0xC3) + interval + scan, 0, std::nullopt},
      {"arithmetic coding", kStart + Frame(kHeight, 1024, 0xC9) + interval + scan, 0, std::nullopt},
      {"two frames", kStart + frame + frame + interval + scan, 0, std::nullopt},
      {"no frame", kStart + kTables + interval + scan, 0, std::nullopt},
      {"a frame of another height", kStart + Frame(kHeight + 1) + interval + scan, 0, std::nullopt},
      {"the end one byte early", kStart + frame + interval + scan, -1, std::nullopt},
      {"the end one byte late", kStart + frame + interval + scan, 1, std::nullopt},
      {"the end past the file", kStart + frame + interval + scan, 100, std::nullopt},
      {"the end before the scan's header", kStart + frame + interval + scan,
       -static_cast<std::int64_t>(scan.size()), std::nullopt},
      {"the end past a segment after the scan's header", kStart + frame + scan + interval, 0,
       std::nullopt},
      {"a length of 1", kStart + Bytes({0xFF, 0xFE, 0, 1}) + frame + interval + scan, 0,
       std::nullopt},
      {"a length past the end", kStart + Bytes({0xFF, 0xFE, 0xFF, 0xFF}) + frame + scan, 0,
       std::nullopt},
      {"no marker where one belongs", kStart + "xx" + frame + interval + scan, 0, std::nullopt},
      {"a restart marker", kStart + frame + Rst(0) + interval + scan, 0, std::nullopt},
      {"an end of image", kStart + frame + kEnd + interval + scan, 0, std::nullopt},
      {"TEM", kStart + frame + Bytes({0xFF, 0x01, 0, 2}) + scan, 0, std::nullopt},
      {"an end at 0", kStart + frame + scan, -100, std::nullopt},
  };
  for (const auto& c : cases) {
    const std::string file = c.header + Markers(2) + kEnd;
    const auto size = static_cast<std::int64_t>(c.header.size());
    const std::int64_t headerEnd =
        c.headerEnd > 0 ? size + c.headerEnd : std::max<std::int64_t>(size + c.headerEnd, 0);
    const std::optional<JpegSplice> splice = Splice(file, headerEnd, 1);
    ASSERT_EQ(splice.has_value(), c.heightAt.has_value()) << c.what;
    if (splice) {
      EXPECT_EQ(splice->heightAt, *c.heightAt) << c.what;
      EXPECT_EQ(splice->dataFrom, headerEnd + 3) << c.what;
    }
  }
}

TEST(JpegFindSplice, StopsWhenAsked) {
  std::stop_source stop;
  stop.request_stop();
  EXPECT_EQ(Splice(kHeader + Markers(8) + kEnd, kHeaderEnd, 1, stop.get_token()), std::nullopt);
}

// A picture's header as libjpeg reads it, for the plan, then the splice that the plan asks
// for in the data after it.
struct Planned {
  std::optional<JpegRestartSplit> split;
  std::optional<JpegSplice> splice;
  std::int64_t headerEnd = 0;
};

Planned Plan(const std::string& header, int markers) {
  QByteArray bytes = QByteArray::fromStdString(header + Markers(markers) + kEnd);
  QBuffer buffer(&bytes);
  EXPECT_TRUE(buffer.open(QIODevice::ReadOnly));
  JpegFileSource source(buffer);
  JpegDecompressor decompressor(source.Manager());
  const QSize stored = decompressor.ReadHeader(false);
  Planned planned;
  planned.headerEnd = source.Position();
  decompressor.ScaleTowards(stored);
  planned.split = PlanRestartSplit(decompressor.Info());
  if (planned.split) {
    planned.splice = FindSplice(*PositionedFile::Of(buffer), planned.headerEnd,
                                static_cast<JDIMENSION>(stored.height()), *planned.split, {});
  }
  return planned;
}

TEST(JpegPlanRestartSplit, SplitsAtARowThatAMarkerOfTheEighthStarts) {
  const struct {
    const char* what;
    unsigned side;      // of a square picture
    bool colour;        // 4:2:0 in MCUs of 16 x 16, else grey in MCUs of 8 x 8
    unsigned interval;  // MCUs a restart interval
  } cases[] = {
      {"an interval of a row", 1024, false, 128},
      {"an interval of a quarter row", 1024, false, 32},
      {"an interval that does not divide a row", 1024, false, 3},
      {"an interval longer than a row", 1024, false, 200},
      {"an interval of one MCU", 1024, false, 1},
      {"colour sampled between rows", 1024, true, 5},
      {"a side not a whole number of MCUs", 1100, true, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::int64_t mcu = c.colour ? 16 : 8;
    const std::int64_t across = (c.side + mcu - 1) / mcu;
    const std::int64_t rows = across;
    const std::string header = kStart + kTables + Frame(c.side, c.side, kSof0, c.colour) +
                               Interval(c.interval) + ScanHeader(c.colour ? 3 : 1);
    const int markers = static_cast<int>(across * rows / c.interval);
    const Planned planned = Plan(header, markers);
    ASSERT_TRUE(planned.split.has_value());
    const JpegRestartSplit& split = *planned.split;
    // The marker before the lower data is the last of a round of eight and starts a row.
    EXPECT_EQ(split.markersBefore % 8, 0);
    EXPECT_EQ(split.markersBefore * c.interval % across, 0);
    const std::int64_t startRow = split.markersBefore * c.interval / across;
    EXPECT_GT(startRow, 0);
    EXPECT_LT(startRow, rows);
    EXPECT_EQ(split.startRow, startRow * mcu);
    EXPECT_EQ(split.seamRow, (startRow + (c.colour ? 1 : 0)) * mcu);
    EXPECT_EQ(split.lowerHeight, c.side - startRow * mcu);
    // Such rows come every `step` rows: the one taken is the nearest to the middle.
    const std::int64_t eight = std::int64_t{8} * c.interval;
    const std::int64_t step = std::lcm(eight, across) / across;
    EXPECT_EQ(startRow % step, 0);
    EXPECT_LE(std::abs(2 * startRow - rows), step);
    ASSERT_TRUE(planned.splice.has_value());
    EXPECT_EQ(planned.splice->dataFrom, planned.headerEnd + 3 * split.markersBefore);
    EXPECT_EQ(planned.splice->height, split.lowerHeight);
  }
}

TEST(JpegPlanRestartSplit, RefusesWhatOneDecoderDecodesBest) {
  const std::string frame = Frame(1024);
  const struct {
    const char* what;
    std::string header;
  } cases[] = {
      {"no restart markers", kStart + kTables + frame + ScanHeader()},
      {"an interval of 0", kStart + kTables + frame + Interval(0) + ScanHeader()},
      {"smaller than a megapixel",
       kStart + kTables + Frame(1000, 1000) + Interval(1) + ScanHeader()},
      {"progressive", kStart + kTables + Frame(1024, 1024, 0xC2) + Interval(1) +
                          Segment(0xDA, Bytes({1, 1, 0x00, 0, 0, 0x01}))},
      {"colour scan by scan",
       kStart + kTables + Frame(1024, 1024, kSof0, true) + Interval(1) + ScanHeader(1)},
  };
  for (const auto& c : cases) EXPECT_EQ(Plan(c.header, 16).split.has_value(), false) << c.what;
}

}  // namespace
}  // namespace vistrama
