#include "platform/common/jpeg_orientation.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/common/exif_orientation.h"

namespace vistrama {
namespace {

// Real files carry a handful of segments and a few hundred kilobytes before their first
// scan; past these the file is taken to carry no orientation.
constexpr int kMostSegments = 1024;
constexpr std::size_t kMostBytesWalked = std::size_t{16} << 20;

constexpr unsigned char kStartOfScan = 0xDA;
constexpr unsigned char kEndOfImage = 0xD9;
constexpr unsigned char kApp1 = 0xE1;

class Walk {
 public:
  explicit Walk(ByteSource& source) : source_(source) {}

  bool Read(unsigned char* into, std::size_t count) {
    if (count > kMostBytesWalked - walked_) return false;
    std::size_t got = 0;
    while (got < count) {
      const std::size_t read = source_.Read(reinterpret_cast<char*>(into) + got, count - got);
      if (read == 0) return false;
      got += read;
    }
    walked_ += count;
    return true;
  }

  bool Skip(std::size_t count) {
    unsigned char scratch[4096];
    while (count > 0) {
      const std::size_t step = std::min(count, sizeof scratch);
      if (!Read(scratch, step)) return false;
      count -= step;
    }
    return true;
  }

 private:
  ByteSource& source_;
  std::size_t walked_ = 0;
};

// Markers without a length: the restart markers, TEM and the start of the image.
bool StandsAlone(unsigned char marker) {
  return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8);
}

}  // namespace

std::optional<int> JpegOrientation(ByteSource& source) {
  Walk walk(source);
  unsigned char bytes[2];
  if (!walk.Read(bytes, 2) || bytes[0] != 0xFF || bytes[1] != 0xD8) return std::nullopt;
  for (int segment = 0; segment < kMostSegments; ++segment) {
    if (!walk.Read(bytes, 1) || bytes[0] != 0xFF) return std::nullopt;
    unsigned char marker = 0xFF;
    while (marker == 0xFF) {
      if (!walk.Read(&marker, 1)) return std::nullopt;
    }
    if (marker == kStartOfScan || marker == kEndOfImage) return std::nullopt;
    if (StandsAlone(marker)) continue;
    if (!walk.Read(bytes, 2)) return std::nullopt;
    const std::size_t length = std::size_t{bytes[0]} << 8 | bytes[1];
    if (length < 2) return std::nullopt;
    std::size_t payload = length - 2;
    if (marker == kApp1 && payload >= 6) {
      unsigned char header[6];
      if (!walk.Read(header, sizeof header)) return std::nullopt;
      payload -= sizeof header;
      if (std::memcmp(header, "Exif\0\0", sizeof header) == 0) {
        std::vector<unsigned char> kept(std::min(payload + sizeof header, kExifSegmentKept));
        std::memcpy(kept.data(), header, sizeof header);
        if (!walk.Read(kept.data() + sizeof header, kept.size() - sizeof header)) {
          return std::nullopt;
        }
        return ExifOrientation(kept.data(), kept.size());
      }
    }
    if (!walk.Skip(payload)) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace vistrama
