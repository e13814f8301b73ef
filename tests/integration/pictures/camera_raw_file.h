#pragma once

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>
#include <cstdint>
#include <vector>

namespace vistrama::testing {

inline QByteArray Jpeg(const QImage& picture) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(90);
  EXPECT_TRUE(writer.write(picture));
  return bytes;
}

struct Entry {
  std::uint16_t tag;
  std::uint16_t type;
  std::uint32_t count;
  std::uint32_t value;
};

constexpr std::uint16_t kByte = 1;
constexpr std::uint16_t kShort = 3;
constexpr std::uint16_t kLong = 4;

// A little-endian TIFF directory with `entries` (values fit in four bytes).
inline QByteArray Directory(const std::vector<Entry>& entries) {
  QByteArray bytes(2 + 12 * static_cast<qsizetype>(entries.size()) + 4, '\0');
  qToLittleEndian(static_cast<std::uint16_t>(entries.size()), bytes.data());
  char* out = bytes.data() + 2;
  for (const Entry& entry : entries) {
    qToLittleEndian(entry.tag, out);
    qToLittleEndian(entry.type, out + 2);
    qToLittleEndian(entry.count, out + 4);
    if (entry.type == kShort && entry.count == 1) {
      qToLittleEndian(static_cast<std::uint16_t>(entry.value), out + 8);
    } else {
      qToLittleEndian(entry.value, out + 8);
    }
    out += 12;
  }
  return bytes;
}

// A DNG as cameras and converters lay it out: a 16 x 12 grey thumbnail first, and a
// SubIFD with `preview` as its JPEG (none when empty); turned as `orientation` says.
inline QByteArray Dng(const QByteArray& preview, int orientation) {
  constexpr std::uint32_t kThumbWidth = 16;
  constexpr std::uint32_t kThumbHeight = 12;
  constexpr std::uint32_t kFirst = 8;
  const bool withPreview = !preview.isEmpty();
  const std::uint32_t firstEntries = withPreview ? 12 : 11;
  const std::uint32_t second = kFirst + 2 + 12 * firstEntries + 4;
  const std::uint32_t thumb = second + (withPreview ? 2 + 12 * 6 + 4 : 0);
  const std::uint32_t thumbBytes = kThumbWidth * kThumbHeight;
  const std::uint32_t jpeg = thumb + thumbBytes;
  std::vector<Entry> first{{0x00FE, kLong, 1, 1},
                           {0x0100, kLong, 1, kThumbWidth},
                           {0x0101, kLong, 1, kThumbHeight},
                           {0x0102, kShort, 1, 8},
                           {0x0103, kShort, 1, 1},
                           {0x0106, kShort, 1, 1},
                           {0x0111, kLong, 1, thumb},
                           {0x0112, kShort, 1, static_cast<std::uint32_t>(orientation)},
                           {0x0115, kShort, 1, 1},
                           {0x0117, kLong, 1, thumbBytes}};
  if (withPreview) first.push_back({0x014A, kLong, 1, second});
  first.push_back({0xC612, kByte, 4, 0x00000401});
  QByteArray file("II*\0\x08\0\0\0", 8);
  file += Directory(first);
  if (withPreview) {
    file += Directory({{0x00FE, kLong, 1, 1},
                       {0x0100, kLong, 1, 640},
                       {0x0101, kLong, 1, 480},
                       {0x0103, kShort, 1, 7},
                       {0x0201, kLong, 1, jpeg},
                       {0x0202, kLong, 1, static_cast<std::uint32_t>(preview.size())}});
  }
  file += QByteArray(static_cast<qsizetype>(thumbBytes), '\x80');
  return file + preview;
}

// A DNG whose preview is `picture` as a JPEG.
inline QByteArray DngWithPreview(const QImage& picture, int orientation) {
  return Dng(Jpeg(picture), orientation);
}

}  // namespace vistrama::testing
