#include "artwork/program_icon.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace vistrama {
namespace {

struct Colour {
  double red, green, blue, alpha;
};

constexpr Colour kClear{0, 0, 0, 0};
constexpr Colour kFrame{0.13, 0.16, 0.19, 1};
constexpr Colour kSun{1.0, 0.84, 0.25, 1};
constexpr Colour kNearHill{0.18, 0.49, 0.20, 1};
constexpr Colour kFarHill{0.24, 0.60, 0.24, 1};

bool Within(double x, double y, double centreX, double centreY, double radius) {
  return std::hypot(x - centreX, y - centreY) <= radius;
}

// Inside a square from 0.04 to 0.96 with rounded corners.
bool InsideTile(double x, double y) {
  constexpr double kEdge = 0.04, kRadius = 0.16;
  const double cornerX = std::clamp(x, kEdge + kRadius, 1 - kEdge - kRadius);
  const double cornerY = std::clamp(y, kEdge + kRadius, 1 - kEdge - kRadius);
  return x >= kEdge && x <= 1 - kEdge && y >= kEdge && y <= 1 - kEdge &&
         Within(x, y, cornerX, cornerY, kRadius);
}

// The colour at (x, y), both from 0 to 1 across the icon.
Colour ColourAt(double x, double y) {
  constexpr double kPicture = 0.16;
  if (!InsideTile(x, y)) return kClear;
  if (x < kPicture || x > 1 - kPicture || y < kPicture || y > 1 - kPicture) return kFrame;
  if (Within(x, y, 0.80, 1.10, 0.42)) return kNearHill;
  if (Within(x, y, 0.30, 1.02, 0.42)) return kFarHill;
  if (Within(x, y, 0.64, 0.36, 0.10)) return kSun;
  const double depth = (y - kPicture) / (1 - 2 * kPicture);
  return {0.23 + 0.40 * depth, 0.48 + 0.35 * depth, 0.84 + 0.10 * depth, 1};
}

// Each pixel averages 4 x 4 samples, so edges stay smooth at 16 pixels.
std::array<std::uint8_t, 4> Pixel(int column, int row, int size) {
  constexpr int kSamples = 4;
  Colour sum = kClear;
  for (int i = 0; i < kSamples; ++i) {
    for (int j = 0; j < kSamples; ++j) {
      const Colour c =
          ColourAt((column + (i + 0.5) / kSamples) / size, (row + (j + 0.5) / kSamples) / size);
      sum = {sum.red + c.red * c.alpha, sum.green + c.green * c.alpha, sum.blue + c.blue * c.alpha,
             sum.alpha + c.alpha};
    }
  }
  const auto channel = [](double value) { return static_cast<std::uint8_t>(value * 255 + 0.5); };
  if (sum.alpha == 0) return {0, 0, 0, 0};
  return {channel(sum.red / sum.alpha), channel(sum.green / sum.alpha),
          channel(sum.blue / sum.alpha), channel(sum.alpha / (kSamples * kSamples))};
}

void AppendBigEndian(std::string& bytes, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((value >> shift) & 0xFF);
}

void AppendChunk(std::string& png, std::string_view type, std::string_view data) {
  AppendBigEndian(png, static_cast<std::uint32_t>(data.size()));
  const std::string typed = std::string(type) + std::string(data);
  png += typed;
  const auto* bytes = reinterpret_cast<const Bytef*>(typed.data());
  AppendBigEndian(png,
                  static_cast<std::uint32_t>(crc32(0, bytes, static_cast<uInt>(typed.size()))));
}

// Each row of the image starts with filter type 0 (none).
std::string Scanlines(int size) {
  std::string rows;
  for (int row = 0; row < size; ++row) {
    rows += '\0';
    for (int column = 0; column < size; ++column) {
      for (const std::uint8_t channel : Pixel(column, row, size))
        rows += static_cast<char>(channel);
    }
  }
  return rows;
}

std::string Compressed(const std::string& data) {
  uLongf length = compressBound(static_cast<uLong>(data.size()));
  std::string compressed(length, '\0');
  compress2(reinterpret_cast<Bytef*>(compressed.data()), &length,
            reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()),
            Z_BEST_COMPRESSION);
  compressed.resize(length);
  return compressed;
}

}  // namespace

std::string ProgramIconPng(int size) {
  std::string png("\x89PNG\r\n\x1A\n", 8);
  std::string header;
  AppendBigEndian(header, static_cast<std::uint32_t>(size));
  AppendBigEndian(header, static_cast<std::uint32_t>(size));
  header += {8, 6, 0, 0, 0};  // 8 bits a channel, RGBA, deflate, no filter choice, no interlace
  AppendChunk(png, "IHDR", header);
  AppendChunk(png, "IDAT", Compressed(Scanlines(size)));
  AppendChunk(png, "IEND", "");
  return png;
}

}  // namespace vistrama
