#include "platform/pictures/picture_formats.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/pictures/heif/heif_signature.h"
#include "platform/pictures/pnm/pnm_signature.h"
#include "platform/pictures/raw_signature.h"
#include "platform/pictures/svg/svg_signature.h"

namespace vistrama {
namespace {

using namespace std::string_view_literals;

unsigned Byte(std::string_view head, std::size_t at) {
  return static_cast<unsigned char>(head[at]);
}

bool IsJpeg(std::string_view head) {
  return HoldsAt(head, 0, "\xFF\xD8\xFF"sv);
}

bool IsPng(std::string_view head) {
  return HoldsAt(head, 0, "\x89PNG\r\n\x1A\n"sv);
}

bool IsGif(std::string_view head) {
  return HoldsAt(head, 0, "GIF87a"sv) || HoldsAt(head, 0, "GIF89a"sv);
}

bool IsBmp(std::string_view head) {
  return HoldsAt(head, 0, "BM"sv);
}

bool IsWebp(std::string_view head) {
  return HoldsAt(head, 0, "RIFF"sv) && HoldsAt(head, 8, "WEBP"sv);
}

bool IsTiff(std::string_view head) {
  return HoldsAt(head, 0, "II*\0"sv) || HoldsAt(head, 0, "MM\0*"sv);
}

bool IsIco(std::string_view head) {
  return HoldsAt(head, 0, "\0\0\1\0"sv);
}

bool IsJxl(std::string_view head) {
  return HoldsAt(head, 0, "\xFF\x0A"sv) || HoldsAt(head, 0, "\0\0\0\x0CJXL \x0D\x0A\x87\x0A"sv);
}

// The formats below are read by Qt's own readers; the tests are as strict as their
// headers allow.

bool IsXpm(std::string_view head) {
  const std::size_t text = head.find_first_not_of(" \t\r\n"sv);
  return text != std::string_view::npos && HoldsAt(head, text, "/* XPM */"sv);
}

bool IsXbm(std::string_view head) {
  return HoldsAt(head, 0, "#define "sv) && head.find("_width "sv) != std::string_view::npos;
}

bool IsIcns(std::string_view head) {
  return HoldsAt(head, 0, "icns"sv);
}

bool IsMng(std::string_view head) {
  return HoldsAt(head, 0, "\x8AMNG\r\n\x1A\n"sv);
}

// TGA has no signature: its 18-byte header must describe a picture that the format can
// hold (a colour map only for the kinds that use one, a depth the format knows).
bool IsTga(std::string_view head) {
  constexpr std::size_t kHeaderBytes = 18;
  if (head.size() < kHeaderBytes) return false;
  const unsigned mapType = Byte(head, 1), kind = Byte(head, 2), depth = Byte(head, 16);
  const bool mapped = kind == 1 || kind == 9;
  const bool known = mapped || kind == 2 || kind == 3 || kind == 10 || kind == 11;
  const bool width = Byte(head, 12) != 0 || Byte(head, 13) != 0;
  const bool height = Byte(head, 14) != 0 || Byte(head, 15) != 0;
  const bool depthKnown = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
  return known && mapType == (mapped ? 1U : 0U) && width && height && depthKnown;
}

// A wireless bitmap: type 0, a fixed header of 0, then its width and height as
// variable-length numbers, neither of them 0.
bool IsWbmp(std::string_view head) {
  if (head.size() < 4 || Byte(head, 0) != 0 || Byte(head, 1) != 0) return false;
  std::size_t at = 2;
  for (int side = 0; side < 2; ++side) {
    std::uint32_t value = 0;
    std::size_t bytes = 0;
    for (;; ++at, ++bytes) {
      if (at >= head.size() || bytes == 4) return false;
      value = (value << 7) | (Byte(head, at) & 0x7FU);
      if ((Byte(head, at) & 0x80U) == 0) break;
    }
    ++at;
    if (value == 0) return false;
  }
  return true;
}

constexpr std::array kJpeg{".jpg"sv, ".jpeg"sv, ".jpe"sv, ".jfif"sv};
constexpr std::array kPng{".png"sv};
constexpr std::array kGif{".gif"sv};
constexpr std::array kBmp{".bmp"sv, ".dib"sv};
constexpr std::array kWebp{".webp"sv};
constexpr std::array kRaw{".dng"sv, ".cr2"sv, ".cr3"sv, ".nef"sv, ".arw"sv};
constexpr std::array kTiff{".tif"sv, ".tiff"sv};
constexpr std::array kIco{".ico"sv};
constexpr std::array kHeif{".heic"sv, ".heif"sv, ".hif"sv, ".avif"sv};
constexpr std::array kJxl{".jxl"sv};
constexpr std::array kSvg{".svg"sv, ".svgz"sv};
constexpr std::array kPnm{".pbm"sv, ".pgm"sv, ".ppm"sv, ".pnm"sv, ".pam"sv};
constexpr std::array kXpm{".xpm"sv};
constexpr std::array kXbm{".xbm"sv};
constexpr std::array kIcns{".icns"sv};
constexpr std::array kMng{".mng"sv};
constexpr std::array kTga{".tga"sv};
constexpr std::array kWbmp{".wbmp"sv};

constexpr std::array kFormats{
    PictureFormat{"jpeg", kJpeg, IsJpeg}, PictureFormat{"png", kPng, IsPng},
    PictureFormat{"gif", kGif, IsGif},    PictureFormat{"bmp", kBmp, IsBmp},
    PictureFormat{"webp", kWebp, IsWebp}, PictureFormat{"raw", kRaw, IsCameraRaw},
    PictureFormat{"tiff", kTiff, IsTiff}, PictureFormat{"ico", kIco, IsIco},
    PictureFormat{"heif", kHeif, IsHeif}, PictureFormat{"jxl", kJxl, IsJxl},
    PictureFormat{"svg", kSvg, IsSvg},    PictureFormat{"pnm", kPnm, IsPnm},
    PictureFormat{"xpm", kXpm, IsXpm},    PictureFormat{"xbm", kXbm, IsXbm},
    PictureFormat{"icns", kIcns, IsIcns}, PictureFormat{"mng", kMng, IsMng},
    PictureFormat{"tga", kTga, IsTga},    PictureFormat{"wbmp", kWbmp, IsWbmp},
};

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::span<const PictureFormat> PictureFormats() {
  return kFormats;
}

const PictureFormat* PictureFormatOf(std::string_view head) {
  head = head.substr(0, std::min(head.size(), kHeadBytes));
  for (const PictureFormat& format : kFormats) {
    if (format.recognises(head)) return &format;
  }
  return nullptr;
}

bool IsPictureExtension(std::string_view extension) {
  const auto same = [extension](std::string_view known) {
    return std::ranges::equal(extension, known, [](char a, char b) { return Lower(a) == b; });
  };
  return std::ranges::any_of(kFormats, [&](const PictureFormat& format) {
    return std::ranges::any_of(format.extensions, same);
  });
}

}  // namespace vistrama
