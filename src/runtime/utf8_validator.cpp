#include "runtime/utf8_validator.h"

#include <cstdint>
#include <cstring>

namespace vistrama {
namespace {

// Offset of the first byte at or after `offset` that is not ASCII, eight bytes a step.
std::size_t SkipAscii(std::string_view bytes, std::size_t offset) {
  while (offset + 8 <= bytes.size()) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + offset, sizeof word);
    if ((word & 0x8080808080808080ULL) != 0) break;
    offset += 8;
  }
  while (offset < bytes.size() && static_cast<unsigned char>(bytes[offset]) < 0x80) ++offset;
  return offset;
}

}  // namespace

bool Utf8Validator::Feed(std::string_view bytes) {
  std::size_t i = 0;
  while (valid_ && i < bytes.size()) {
    if (needed_ == 0) {
      i = SkipAscii(bytes, i);
      if (i == bytes.size()) break;
    }
    const auto byte = static_cast<unsigned char>(bytes[i++]);
    if (needed_ > 0) {
      valid_ = byte >= low_ && byte <= high_;
      low_ = 0x80;
      high_ = 0xBF;
      --needed_;
    } else if (byte >= 0xC2 && byte <= 0xDF) {
      needed_ = 1;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      needed_ = 2;
      if (byte == 0xE0) low_ = 0xA0;   // overlong below U+0800
      if (byte == 0xED) high_ = 0x9F;  // surrogates
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      needed_ = 3;
      if (byte == 0xF0) low_ = 0x90;   // overlong below U+10000
      if (byte == 0xF4) high_ = 0x8F;  // above U+10FFFF
    } else {
      valid_ = false;
    }
  }
  return valid_;
}

bool IsValidUtf8(std::string_view bytes) {
  Utf8Validator validator;
  validator.Feed(bytes);
  return validator.Complete();
}

}  // namespace vistrama
