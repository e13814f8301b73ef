#include "platform/pictures/heif/heif_hevc_sps.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vistrama {
namespace {

constexpr std::uint8_t kSps = 33;

// The bits of a unit's payload, written as the standard spells its fields.
class Bits {
 public:
  Bits& Put(std::uint64_t value, int count) {
    for (int i = count - 1; i >= 0; --i) bits_.push_back(((value >> i) & 1U) != 0);
    return *this;
  }
  // An unsigned Exp-Golomb code: as many zeros as the value plus one has bits after its
  // first, then the value plus one.
  Bits& Golomb(std::uint64_t value) {
    const int length = static_cast<int>(std::bit_width(value + 1));
    return Put(0, length - 1).Put(value + 1, length);
  }
  std::size_t Size() const { return bits_.size(); }
  // The bytes, the last one filled with zeros.
  std::string Bytes() const {
    std::string bytes((bits_.size() + 7) / 8, '\0');
    for (std::size_t i = 0; i < bits_.size(); ++i) {
      if (bits_[i]) bytes[i / 8] = static_cast<char>(bytes[i / 8] | (0x80 >> (i % 8)));
    }
    return bytes;
  }

 private:
  std::vector<bool> bits_;
};

// The payload with an emulation prevention byte after each pair of zeros that a byte of
// 0 to 3 follows, as an encoder writes it.
std::string Escaped(const std::string& payload) {
  std::string out;
  int zeros = 0;
  for (const char c : payload) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (zeros >= 2 && byte <= 3) {
      out += '\x03';
      zeros = 0;
    }
    out += c;
    zeros = byte == 0 ? zeros + 1 : 0;
  }
  return out;
}

std::string Repeated(std::string_view bytes, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += bytes;
  return out;
}

std::string Unit(std::uint8_t type, const std::string& payload) {
  return std::string{static_cast<char>(type << 1), '\x01'} + Escaped(payload);
}

struct Fields {
  std::uint32_t compatible = 0x60000000;  // byte-aligned in the payload: bytes 2 to 5
  std::uint64_t subLayers = 0;            // sps_max_sub_layers_minus1, 3 bits
  std::vector<std::pair<bool, bool>> subLayerPresent = {};  // profile, level
  std::uint64_t chromaFormat = 1;
  std::uint64_t width = 1920;
  std::uint64_t height = 1080;
};

// A sequence parameter set's payload up to its picture height, then a few of the fields
// after it. `heightEnd` is where the height's last bit ends.
std::string SpsPayload(const Fields& f, std::size_t* heightEnd = nullptr) {
  Bits bits;
  bits.Put(0, 4).Put(f.subLayers, 3).Put(1, 1);
  // General profile: Main, compatible with Main and Main 10, progressive, frame only;
  // the 43 reserved bits and the last flag are zeros.
  bits.Put(0, 2).Put(0, 1).Put(1, 5).Put(f.compatible, 32).Put(0b1001, 4).Put(0, 44);
  bits.Put(93, 8);  // level 3.1
  for (std::uint64_t i = 0; i < f.subLayers; ++i) {
    const auto [profile, level] =
        i < f.subLayerPresent.size() ? f.subLayerPresent[i] : std::pair{false, false};
    bits.Put(profile ? 1 : 0, 1).Put(level ? 1 : 0, 1);
  }
  if (f.subLayers > 0) bits.Put(0, static_cast<int>(2 * (8 - f.subLayers)));
  for (std::uint64_t i = 0; i < f.subLayers && i < f.subLayerPresent.size(); ++i) {
    if (f.subLayerPresent[i].first)
      bits.Put(0, 2).Put(0, 1).Put(1, 5).Put(0x40000000, 32).Put(0, 48);
    if (f.subLayerPresent[i].second) bits.Put(90, 8);
  }
  bits.Golomb(0);  // its own id
  bits.Golomb(f.chromaFormat);
  if (f.chromaFormat == 3) bits.Put(1, 1);  // separate colour planes
  bits.Golomb(f.width).Golomb(f.height);
  if (heightEnd != nullptr) *heightEnd = bits.Size();
  bits.Put(0, 1).Golomb(0).Golomb(0).Golomb(4).Put(1, 1);  // ..., then the stop bit
  return bits.Bytes();
}

// Reads from a copy of exactly `unit`'s bytes, for the sanitizer to see any read past it.
std::optional<HevcCodedSize> CodedSize(const std::string& unit) {
  const std::vector<std::uint8_t> bytes(unit.begin(), unit.end());
  return HevcSpsCodedSize(bytes.data(), bytes.size());
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> Size(const std::string& unit) {
  const std::optional<HevcCodedSize> coded = CodedSize(unit);
  if (!coded) return std::nullopt;
  return std::pair{coded->width, coded->height};
}

using Pair = std::pair<std::uint32_t, std::uint32_t>;

TEST(HevcSpsCodedSize, ReadsTheSizeOrNothing) {
  const std::string main = SpsPayload({});
  const std::uint64_t most = 0xFFFFFFFE;  // 31 zeros, then 32 bits
  const struct {
    const char* what;
    std::string unit;
    std::optional<Pair> size;
  } cases[] = {
      {"4:2:0", Unit(kSps, main), Pair{1920, 1080}},
      {"monochrome", Unit(kSps, SpsPayload({.chromaFormat = 0, .width = 64, .height = 48})),
       Pair{64, 48}},
      {"4:4:4 with a flag before the size",
       Unit(kSps, SpsPayload({.chromaFormat = 3, .width = 640, .height = 480})), Pair{640, 480}},
      {"a chroma format of 4", Unit(kSps, SpsPayload({.chromaFormat = 4})), std::nullopt},
      {"a chroma format of 2^32 - 2", Unit(kSps, SpsPayload({.chromaFormat = most})), std::nullopt},
      {"sub-layers with and without their profiles and levels",
       Unit(kSps, SpsPayload({.subLayers = 6,
                              .subLayerPresent = {{true, true}, {false, true}, {true, false}},
                              .width = 4096,
                              .height = 2160})),
       Pair{4096, 2160}},
      {"every sub-layer with a profile and level",
       Unit(kSps,
            SpsPayload({.subLayers = 6, .subLayerPresent = std::vector(6, std::pair{true, true})})),
       Pair{1920, 1080}},
      {"a size of 0", Unit(kSps, SpsPayload({.width = 0, .height = 0})), Pair{0, 0}},
      {"the largest size a code holds", Unit(kSps, SpsPayload({.width = most, .height = most})),
       Pair{0xFFFFFFFE, 0xFFFFFFFE}},
      {"a width of 32 leading zeros", Unit(kSps, SpsPayload({.width = most + 1})), std::nullopt},
      {"a height of 40 leading zeros", Unit(kSps, SpsPayload({.height = (1ULL << 40) - 1})),
       std::nullopt},
      {"a video parameter set", Unit(32, main), std::nullopt},
      {"a picture parameter set", Unit(34, main), std::nullopt},
      {"a header alone", Unit(kSps, ""), std::nullopt},
      {"a byte after the header", Unit(kSps, "\xFF"), std::nullopt},
      {"zeros after the header", Unit(kSps, std::string(64, '\0')), std::nullopt},
      {"emulation prevention bytes only",
       Unit(kSps, "") + Repeated(std::string_view("\0\0\x03", 3), 30), std::nullopt},
      {"nothing", "", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Size(c.unit), c.size) << c.what;
}

TEST(HevcSpsCodedSize, DropsTheEmulationPreventionBytes) {
  // The reserved zeros of the profile make 00 00 followed by a small byte: escaped.
  const std::string plain = Unit(kSps, SpsPayload({.width = 3, .height = 2}));
  EXPECT_NE(plain.find(std::string("\0\0\x03", 3)), std::string::npos);
  EXPECT_EQ(Size(plain), (Pair{3, 2}));
  // Compatibility flags whose bytes are 00 00 03 01 are written 00 00 03 03 01.
  const std::string payload = SpsPayload({.compatible = 0x00000301, .width = 3, .height = 2});
  const std::string unit = Unit(kSps, payload);
  EXPECT_NE(unit.find(std::string("\0\0\x03\x03\x01", 5)), std::string::npos);
  EXPECT_EQ(Size(unit), (Pair{3, 2}));
  // Left unescaped, the payload's own 03 is taken for an emulation prevention byte.
  const std::string unescaped = std::string{static_cast<char>(kSps << 1), '\x01'} + payload;
  EXPECT_NE(Size(unescaped), (Pair{3, 2}));
}

TEST(HevcSpsCodedSize, ReadsNothingFromAUnitCutBeforeTheHeight) {
  for (const Fields& fields :
       {Fields{}, Fields{.subLayers = 3, .subLayerPresent = {{true, true}, {true, false}}},
        Fields{.chromaFormat = 3, .width = 1'000'000, .height = 7}}) {
    std::size_t heightEnd = 0;
    const std::string payload = SpsPayload(fields, &heightEnd);
    const std::string unit = Unit(kSps, payload);
    // The bytes that hold the height's last bit, as the unit carries them.
    const std::size_t needed = 2 + Escaped(payload.substr(0, (heightEnd + 7) / 8)).size();
    const Pair whole{static_cast<std::uint32_t>(fields.width),
                     static_cast<std::uint32_t>(fields.height)};
    for (std::size_t size = 0; size <= unit.size(); ++size) {
      const std::optional<Pair> read = Size(unit.substr(0, size));
      if (size < needed) {
        EXPECT_EQ(read, std::nullopt) << "cut to " << size;
      } else {
        EXPECT_EQ(read, whole) << "cut to " << size;
      }
    }
  }
}

}  // namespace
}  // namespace vistrama
