#include "platform/pictures/raw_signature.h"

#include <cstddef>
#include <cstdint>

#include "platform/pictures/heif/heif_signature.h"
#include "platform/pictures/signature.h"

namespace vistrama {
namespace {

using namespace std::string_view_literals;

constexpr std::uint16_t kNewSubfileType = 0x00FE;
constexpr std::uint16_t kDngVersion = 0xC612;
constexpr std::size_t kEntryBytes = 12;

struct Tiff {
  bool little;
  std::string_view bytes;

  std::uint32_t Read(std::size_t at, std::size_t count) const {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const auto byte = static_cast<unsigned char>(bytes[little ? at + count - 1 - i : at + i]);
      value = (value << 8) | byte;
    }
    return value;
  }
  std::uint16_t U16(std::size_t at) const { return static_cast<std::uint16_t>(Read(at, 2)); }
  std::uint32_t U32(std::size_t at) const { return Read(at, 4); }
};

// Whether the first directory, as far as `head` holds it, is a DNG's or a reduced image.
bool FirstImageIsRaws(const Tiff& tiff) {
  if (tiff.bytes.size() < 8) return false;
  const std::uint32_t directory = tiff.U32(4);
  if (directory < 8 || directory > tiff.bytes.size() - 2) return false;
  const std::uint16_t count = tiff.U16(directory);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t entry = directory + 2 + std::size_t{i} * kEntryBytes;
    if (entry + kEntryBytes > tiff.bytes.size()) return false;
    const std::uint16_t tag = tiff.U16(entry);
    if (tag == kDngVersion) return true;
    if (tag == kNewSubfileType) {
      const std::uint16_t type = tiff.U16(entry + 2);
      const std::uint32_t value = type == 3 ? tiff.U16(entry + 8) : tiff.U32(entry + 8);
      if ((value & 1U) != 0) return true;
    }
  }
  return false;
}

}  // namespace

bool IsCameraRaw(std::string_view head) {
  if (HasMajorBrand(head, "crx ")) return true;
  const bool little = HoldsAt(head, 0, "II*\0"sv);
  if (!little && !HoldsAt(head, 0, "MM\0*"sv)) return false;
  if (HoldsAt(head, 8, "CR"sv)) return true;
  return FirstImageIsRaws(Tiff{little, head});
}

}  // namespace vistrama
