#include "platform/common/exif_orientation.h"

#include <cstdint>
#include <cstring>

namespace vistrama {
namespace {

constexpr std::size_t kExifHeaderSize = 6;  // "Exif\0\0"
constexpr std::size_t kEntrySize = 12;
constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;
constexpr std::uint16_t kLongType = 4;
constexpr std::size_t kTiffHeaderSize = 8;

class TiffBytes {
 public:
  TiffBytes(const unsigned char* data, std::size_t size, bool bigEndian)
      : data_(data), size_(size), bigEndian_(bigEndian) {}

  bool Has(std::size_t at, std::size_t count) const { return at <= size_ && count <= size_ - at; }

  std::uint16_t Short(std::size_t at) const {
    const unsigned a = data_[at], b = data_[at + 1];
    return static_cast<std::uint16_t>(bigEndian_ ? (a << 8) | b : (b << 8) | a);
  }

  std::uint32_t Long(std::size_t at) const {
    const std::uint32_t high = Short(at), low = Short(at + 2);
    return bigEndian_ ? (high << 16) | low : (low << 16) | high;
  }

 private:
  const unsigned char* data_;
  std::size_t size_;
  bool bigEndian_;
};

}  // namespace

std::optional<int> ExifOrientation(const unsigned char* segment, std::size_t size) {
  if (segment == nullptr) return std::nullopt;
  // A JPEG's segment starts with the Exif header; PNG's eXIf and WebP's EXIF chunks
  // mostly hold the TIFF structure alone, though some writers keep the header there too.
  const bool header =
      size >= kExifHeaderSize && std::memcmp(segment, "Exif\0\0", kExifHeaderSize) == 0;
  const unsigned char* tiff = header ? segment + kExifHeaderSize : segment;
  const std::size_t tiffSize = header ? size - kExifHeaderSize : size;
  if (tiffSize < kTiffHeaderSize) return std::nullopt;
  bool bigEndian = false;
  if (std::memcmp(tiff, "II*\0", 4) == 0) {
    bigEndian = false;
  } else if (std::memcmp(tiff, "MM\0*", 4) == 0) {
    bigEndian = true;
  } else {
    return std::nullopt;
  }
  const TiffBytes bytes(tiff, tiffSize, bigEndian);
  // Only the first directory holds the main picture's orientation, so no chain of
  // directories is followed and no offset can lead the reader in circles.
  const std::size_t directory = bytes.Long(4);
  if (!bytes.Has(directory, 2)) return std::nullopt;
  const std::size_t entries = bytes.Short(directory);
  for (std::size_t i = 0; i < entries; ++i) {
    const std::size_t entry = directory + 2 + i * kEntrySize;
    if (!bytes.Has(entry, kEntrySize)) return std::nullopt;
    if (bytes.Short(entry) != kOrientationTag) continue;
    // Writers mostly store it as a SHORT, as the standard says; some as a LONG, which
    // readers take alike.
    const std::uint16_t type = bytes.Short(entry + 2);
    if ((type != kShortType && type != kLongType) || bytes.Long(entry + 4) < 1) {
      return std::nullopt;
    }
    const std::uint32_t orientation =
        type == kShortType ? bytes.Short(entry + 8) : bytes.Long(entry + 8);
    if (orientation < 1 || orientation > 8) return std::nullopt;
    return static_cast<int>(orientation);
  }
  return std::nullopt;
}

}  // namespace vistrama
