#include "platform/common/jpeg_orientation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

namespace vistrama {
namespace {

class StringSource final : public ByteSource {
 public:
  explicit StringSource(std::string bytes) : bytes_(std::move(bytes)) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t count = std::min(size, bytes_.size() - at_);
    std::memcpy(buffer, bytes_.data() + at_, count);
    at_ += count;
    return count;
  }
  void Rewind() override { at_ = 0; }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

// A file that never ends: fill bytes after a start of image.
class EndlessFill final : public ByteSource {
 public:
  std::size_t Read(char* buffer, std::size_t size) override {
    std::memset(buffer, 0xFF, size);
    if (first_ && size >= 2) buffer[1] = static_cast<char>(0xD8);
    first_ = false;
    return size;
  }
  void Rewind() override { first_ = true; }

 private:
  bool first_ = true;
};

std::string Segment(unsigned char marker, const std::string& payload) {
  const std::size_t length = payload.size() + 2;
  return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8),
                     static_cast<char>(length & 0xFF)} +
         payload;
}

// An Exif payload, little-endian, whose first directory holds only the orientation;
// `padding` bytes follow it.
std::string Exif(int orientation, std::size_t padding = 0) {
  std::string tiff("II*\0\x08\0\0\0", 8);
  tiff += std::string("\x01\0\x12\x01\x03\0\x01\0\0\0", 10);
  tiff += static_cast<char>(orientation);
  tiff += std::string(7, '\0');
  return std::string("Exif\0\0", 6) + tiff + std::string(padding, '\0');
}

const std::string kStart("\xFF\xD8", 2);
const std::string kApp0 = Segment(0xE0, std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14));
const std::string kXmp = Segment(0xE1, "http://ns.adobe.com/xap/1.0/");
const std::string kScan = Segment(0xDA, std::string(10, '\0')) + std::string(50, '\x11');

std::optional<int> Orientation(const std::string& file) {
  StringSource source(file);
  return JpegOrientation(source);
}

TEST(JpegOrientation, TakesTheFirstExifSegmentBeforeTheScan) {
  std::string manyComments;
  for (int i = 0; i < 2000; ++i) manyComments += Segment(0xFE, "c");
  const struct {
    const char* what;
    std::string file;
    std::optional<int> orientation;
  } cases[] = {
      {"after JFIF", kStart + kApp0 + Segment(0xE1, Exif(6)) + kScan, 6},
      {"after XMP", kStart + kXmp + Segment(0xE1, Exif(8)) + kScan, 8},
      {"fill bytes before a marker", kStart + "\xFF\xFF" + Segment(0xE1, Exif(3)) + kScan, 3},
      {"the first of two", kStart + Segment(0xE1, Exif(3)) + Segment(0xE1, Exif(6)) + kScan, 3},
      {"a long segment", kStart + Segment(0xE1, Exif(5, 60000)) + kScan, 5},
      {"none", kStart + kApp0 + kScan, std::nullopt},
      {"only after the scan", kStart + kScan + Segment(0xE1, Exif(6)), std::nullopt},
      {"no JPEG", "\x89PNG\r\n\x1A\n" + Segment(0xE1, Exif(6)), std::nullopt},
      {"cut in the segment", (kStart + Segment(0xE1, Exif(6))).substr(0, 20), std::nullopt},
      {"a length below two", kStart + std::string("\xFF\xE0\x00\x01", 4) + kScan, std::nullopt},
      {"no marker where one belongs", kStart + "xx" + Segment(0xE1, Exif(6)), std::nullopt},
      {"past the segments walked", kStart + manyComments + Segment(0xE1, Exif(6)), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Orientation(c.file), c.orientation) << c.what;
}

TEST(JpegOrientation, StopsInAFileThatNeverEnds) {
  EndlessFill source;
  EXPECT_EQ(JpegOrientation(source), std::nullopt);
}

}  // namespace
}  // namespace vistrama
