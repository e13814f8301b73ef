#include "artwork/program_icon.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>

namespace vistrama {
namespace {

std::uint32_t BigEndianAt(const std::string& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    value = value << 8 | static_cast<unsigned char>(bytes[offset + i]);
  }
  return value;
}

// A PNG of three chunks, each with a correct CRC, whose image data inflates to one
// filter byte and `size` RGBA pixels a row.
TEST(ProgramIconPng, IsAWholeRgbaPngOfTheSizeAsked) {
  for (const int size : {16, 32, 48}) {
    const std::string png = ProgramIconPng(size);
    ASSERT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1A\n", 8));
    std::size_t offset = 8;
    std::string image;
    for (const std::string type : {"IHDR", "IDAT", "IEND"}) {
      const std::uint32_t length = BigEndianAt(png, offset);
      ASSERT_EQ(png.substr(offset + 4, 4), type);
      const std::string typed = png.substr(offset + 4, 4 + length);
      const auto crc =
          crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
      EXPECT_EQ(BigEndianAt(png, offset + 8 + length), crc) << type;
      if (type == std::string("IHDR")) {
        EXPECT_EQ(BigEndianAt(png, offset + 8), static_cast<std::uint32_t>(size));
        EXPECT_EQ(BigEndianAt(png, offset + 12), static_cast<std::uint32_t>(size));
        EXPECT_EQ(png.substr(offset + 16, 2), std::string("\x08\x06", 2));
      }
      if (type == std::string("IDAT")) image = typed.substr(4);
      offset += 12 + length;
    }
    EXPECT_EQ(offset, png.size());
    uLongf inflated = static_cast<uLongf>(size * (size * 4 + 1));
    std::string pixels(inflated + 1, '\0');
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(pixels.data()), &inflated,
                         reinterpret_cast<const Bytef*>(image.data()), image.size()),
              Z_OK);
    EXPECT_EQ(inflated, static_cast<uLongf>(size * (size * 4 + 1)));
  }
}

}  // namespace
}  // namespace vistrama
