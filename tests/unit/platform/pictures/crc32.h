#pragma once

#include <cstdint>
#include <string_view>

namespace vistrama::testing {

// The CRC-32 of gzip and PNG, bit by bit: the tests make their own checksums rather than
// take them from the library that the code under test uses.
inline std::uint32_t Crc32(std::string_view bytes, std::uint32_t crc = 0) {
  crc = ~crc;
  for (const char byte : bytes) {
    crc ^= static_cast<std::uint8_t>(byte);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320U & (0U - (crc & 1U)));
  }
  return ~crc;
}

}  // namespace vistrama::testing
