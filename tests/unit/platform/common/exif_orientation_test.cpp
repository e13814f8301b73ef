#include "platform/common/exif_orientation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace vistrama {
namespace {

using Bytes = std::vector<unsigned char>;

void Put16(Bytes& out, unsigned value, bool bigEndian) {
  const auto high = static_cast<unsigned char>(value >> 8);
  const auto low = static_cast<unsigned char>(value & 0xFF);
  out.push_back(bigEndian ? high : low);
  out.push_back(bigEndian ? low : high);
}

void Put32(Bytes& out, std::uint32_t value, bool bigEndian) {
  Put16(out, bigEndian ? value >> 16 : value & 0xFFFF, bigEndian);
  Put16(out, bigEndian ? value & 0xFFFF : value >> 16, bigEndian);
}

struct Entry {
  unsigned tag;
  unsigned type;
  std::uint32_t count;
  unsigned value;
};

// An APP1 payload whose first directory holds `entries`, starting `gap` bytes after the
// TIFF header.
Bytes Segment(bool bigEndian, const std::vector<Entry>& entries, std::uint32_t gap = 0) {
  Bytes out = bigEndian ? Bytes{'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, '*'}
                        : Bytes{'E', 'x', 'i', 'f', 0, 0, 'I', 'I', '*', 0};
  Put32(out, 8 + gap, bigEndian);
  out.resize(out.size() + gap, 0);
  Put16(out, static_cast<unsigned>(entries.size()), bigEndian);
  for (const Entry& entry : entries) {
    Put16(out, entry.tag, bigEndian);
    Put16(out, entry.type, bigEndian);
    Put32(out, entry.count, bigEndian);
    if (entry.type == 4) {
      Put32(out, entry.value, bigEndian);
    } else {
      Put16(out, entry.value, bigEndian);
      Put16(out, 0, bigEndian);
    }
  }
  Put32(out, 0, bigEndian);
  return out;
}

std::optional<int> Read(const Bytes& segment) {
  return ExifOrientation(segment.data(), segment.size());
}

// In both byte orders, as a SHORT or a LONG, after the Exif header of a JPEG segment or
// as the bare TIFF structure of a PNG or WebP chunk.
TEST(ExifOrientation, ReadsTheOrientationHoweverItIsStored) {
  for (const bool bigEndian : {false, true}) {
    for (const unsigned type : {3U, 4U}) {
      for (int orientation = 1; orientation <= 8; ++orientation) {
        const Bytes segment =
            Segment(bigEndian, {{0x010F, 2, 4, 0}, {0x0112, type, 1, unsigned(orientation)}}, 10);
        const Bytes bare(segment.begin() + 6, segment.end());
        SCOPED_TRACE(::testing::Message() << "big endian " << bigEndian << ", type " << type);
        EXPECT_EQ(Read(segment), orientation);
        EXPECT_EQ(Read(bare), orientation);
      }
    }
  }
}

TEST(ExifOrientation, GivesNothingForWhatHoldsNoValidOrientation) {
  const Bytes good = Segment(false, {{0x0112, 3, 1, 6}});
  Bytes notExif = good;
  notExif[0] = 'X';
  Bytes badOrder = good;
  badOrder[6] = 'X';
  Bytes directoryOutside = good;
  directoryOutside[10] = 0xF0;  // the first directory's offset points past the end
  Bytes manyEntries = Segment(false, {{0x010F, 2, 4, 0}});
  manyEntries[14] = 0xFF;  // claims 65,535 entries, holds one without an orientation
  manyEntries[15] = 0xFF;
  const struct {
    const char* what;
    Bytes segment;
  } cases[] = {
      {"empty", {}},
      {"not Exif", notExif},
      {"no byte order", badOrder},
      {"directory outside", directoryOutside},
      {"cut in the entry", Bytes(good.begin(), good.begin() + 20)},
      {"entries beyond the end", manyEntries},
      {"no orientation", Segment(true, {{0x010F, 2, 4, 0}})},
      {"orientation 0", Segment(false, {{0x0112, 3, 1, 0}})},
      {"orientation 9", Segment(false, {{0x0112, 3, 1, 9}})},
      {"wrong type", Segment(false, {{0x0112, 5, 1, 6}})},
      {"long 9", Segment(true, {{0x0112, 4, 1, 9}})},
      {"bare, cut in the header", Bytes{'I', 'I', '*', 0, 8}},
      {"no values", Segment(false, {{0x0112, 3, 0, 6}})},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.segment), std::nullopt) << c.what;
  EXPECT_EQ(ExifOrientation(nullptr, 100), std::nullopt);
}

}  // namespace
}  // namespace vistrama
