#include "platform/pictures/heif/heif_hevc_sps.h"

#include <utility>
#include <vector>

namespace vistrama {
namespace {

constexpr int kSpsUnitType = 33;
constexpr int kMostSubLayers = 8;
constexpr int kProfileBits = 88;
constexpr int kLevelBits = 8;
constexpr int kMostLeadingZeros = 31;
constexpr std::uint32_t kMostChromaFormat = 3;

// Bits of a unit's payload; a read past its end marks the reader failed.
class BitReader {
 public:
  explicit BitReader(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

  bool Failed() const { return failed_; }

  std::uint32_t Bits(int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
      if (at_ >= bytes_.size() * 8) {
        failed_ = true;
        return 0;
      }
      value = (value << 1) | ((bytes_[at_ / 8] >> (7 - at_ % 8)) & 1U);
      ++at_;
    }
    return value;
  }

  void Skip(int count) { at_ += static_cast<std::size_t>(count); }

  // An unsigned Exp-Golomb code.
  std::uint32_t Unsigned() {
    int zeros = 0;
    while (Bits(1) == 0) {
      if (failed_ || ++zeros > kMostLeadingZeros) {
        failed_ = true;
        return 0;
      }
    }
    return (std::uint32_t{1} << zeros) - 1 + Bits(zeros);
  }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t at_ = 0;
  bool failed_ = false;
};

// The payload after the unit header, without the 0x03 that follows each pair of zero bytes.
std::vector<std::uint8_t> Payload(const std::uint8_t* unit, std::size_t size) {
  std::vector<std::uint8_t> payload;
  payload.reserve(size);
  int zeros = 0;
  for (std::size_t i = 2; i < size; ++i) {
    if (zeros >= 2 && unit[i] == 3) {
      zeros = 0;
      continue;
    }
    payload.push_back(unit[i]);
    zeros = unit[i] == 0 ? zeros + 1 : 0;
  }
  return payload;
}

void SkipProfileTierLevel(BitReader& bits, int subLayers) {
  bits.Skip(kProfileBits + kLevelBits);
  bool profilePresent[kMostSubLayers] = {};
  bool levelPresent[kMostSubLayers] = {};
  for (int i = 0; i < subLayers; ++i) {
    profilePresent[i] = bits.Bits(1) != 0;
    levelPresent[i] = bits.Bits(1) != 0;
  }
  if (subLayers > 0) bits.Skip(2 * (kMostSubLayers - subLayers));
  for (int i = 0; i < subLayers; ++i) {
    if (profilePresent[i]) bits.Skip(kProfileBits);
    if (levelPresent[i]) bits.Skip(kLevelBits);
  }
}

}  // namespace

std::optional<HevcCodedSize> HevcSpsCodedSize(const std::uint8_t* unit, std::size_t size) {
  if (size < 3 || ((unit[0] >> 1) & 0x3F) != kSpsUnitType) return std::nullopt;
  BitReader bits(Payload(unit, size));
  bits.Skip(4);  // video parameter set
  const auto subLayers = static_cast<int>(bits.Bits(3));
  bits.Skip(1);  // temporal nesting
  SkipProfileTierLevel(bits, subLayers);
  bits.Unsigned();  // its own id
  const std::uint32_t chromaFormat = bits.Unsigned();
  if (chromaFormat > kMostChromaFormat) return std::nullopt;
  if (chromaFormat == kMostChromaFormat) bits.Skip(1);  // separate colour planes
  HevcCodedSize coded;
  coded.width = bits.Unsigned();
  coded.height = bits.Unsigned();
  if (bits.Failed()) return std::nullopt;
  return coded;
}

}  // namespace vistrama
