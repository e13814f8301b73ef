#pragma once

#include <QByteArray>
#include <QImage>
#include <QtEndian>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace vistrama::testing {

// How a test bitmap stores its pixels.
struct BitmapKind {
  int bits = 24;
  std::uint32_t compression = 0;
  std::uint32_t headerSize = 40;
  bool topDown = false;
};

inline constexpr std::uint32_t kRgb = 0;
inline constexpr std::uint32_t kRle8 = 1;
inline constexpr std::uint32_t kRle4 = 2;
inline constexpr std::uint32_t kBitFields = 3;

// The colours a palette bitmap may use.
inline const std::vector<QRgb> kBitmapPalette = {qRgb(255, 0, 0), qRgb(0, 0, 255),
                                                 qRgb(255, 255, 255), qRgb(0, 255, 0)};

inline void Append16(QByteArray& out, std::uint32_t value) {
  char bytes[2];
  qToLittleEndian(static_cast<std::uint16_t>(value), bytes);
  out.append(bytes, 2);
}

inline void Append32(QByteArray& out, std::uint32_t value) {
  char bytes[4];
  qToLittleEndian(value, bytes);
  out.append(bytes, 4);
}

inline int PaletteIndex(QRgb colour) {
  const auto found = std::find(kBitmapPalette.begin(), kBitmapPalette.end(), colour | 0xFF000000u);
  return found == kBitmapPalette.end() ? 0 : static_cast<int>(found - kBitmapPalette.begin());
}

// The masks of 16-bit bitfields (5-6-5) and of 32-bit ones (with alpha).
inline std::vector<std::uint32_t> BitmapMasks(int bits) {
  if (bits == 16) return {0xF800, 0x07E0, 0x001F, 0};
  return {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
}

// One row as stored, uncompressed and padded to four bytes.
inline QByteArray StoredRow(const QImage& picture, int y, const BitmapKind& kind) {
  QByteArray row;
  const int wide = picture.width();
  if (kind.bits <= 8) {
    std::uint32_t bitsSoFar = 0;
    std::uint8_t byte = 0;
    for (int x = 0; x < wide; ++x) {
      byte = static_cast<std::uint8_t>((byte << kind.bits) | PaletteIndex(picture.pixel(x, y)));
      bitsSoFar += static_cast<std::uint32_t>(kind.bits);
      if (bitsSoFar % 8 == 0) {
        row.append(static_cast<char>(byte));
        byte = 0;
      }
    }
    if (bitsSoFar % 8 != 0) row.append(static_cast<char>(byte << (8 - bitsSoFar % 8)));
  } else {
    for (int x = 0; x < wide; ++x) {
      const QRgb c = picture.pixel(x, y);
      if (kind.bits == 16 && kind.compression == kBitFields) {
        Append16(row, ((qRed(c) >> 3) << 11) | ((qGreen(c) >> 2) << 5) | (qBlue(c) >> 3));
      } else if (kind.bits == 16) {
        Append16(row, ((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3));
      } else if (kind.bits == 24) {
        row.append(static_cast<char>(qBlue(c)))
            .append(static_cast<char>(qGreen(c)))
            .append(static_cast<char>(qRed(c)));
      } else {
        Append32(row, c);
      }
    }
  }
  while (row.size() % 4 != 0) row.append('\0');
  return row;
}

// One row run-length encoded: runs of one index, then the end of the line.
inline QByteArray RunLengthRow(const QImage& picture, int y, int bits) {
  QByteArray row;
  for (int x = 0; x < picture.width();) {
    const int index = PaletteIndex(picture.pixel(x, y));
    int run = 1;
    while (x + run < picture.width() && run < 255 &&
           PaletteIndex(picture.pixel(x + run, y)) == index) {
      ++run;
    }
    row.append(static_cast<char>(run)).append(static_cast<char>(bits == 4 ? index * 17 : index));
    x += run;
  }
  return row.append('\0').append('\0');
}

// A bitmap as a BMP file or an icon entry holds it: the information header with its
// masks and palette, and the pixels; an icon's have its transparency mask after them,
// with `transparent` set where the picture's pixels are transparent.
struct DibParts {
  QByteArray header;
  QByteArray pixels;
};

inline QByteArray IconMask(const QImage& picture) {
  QByteArray mask;
  for (int y = picture.height() - 1; y >= 0; --y) {
    QByteArray row((picture.width() + 31) / 32 * 4, '\0');
    for (int x = 0; x < picture.width(); ++x) {
      if (qAlpha(picture.pixel(x, y)) == 0)
        row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
    }
    mask.append(row);
  }
  return mask;
}

inline DibParts Dib(const QImage& picture, const BitmapKind& kind, bool icon = false) {
  QByteArray pixels;
  const int high = picture.height();
  for (int i = 0; i < high; ++i) {
    const int y = kind.topDown ? i : high - 1 - i;
    if (kind.compression == kRle8 || kind.compression == kRle4) {
      pixels.append(RunLengthRow(picture, y, kind.bits));
    } else {
      pixels.append(StoredRow(picture, y, kind));
    }
  }
  if (kind.compression == kRle8 || kind.compression == kRle4) pixels.append("\0\1", 2);
  if (icon) pixels.append(IconMask(picture));
  QByteArray dib;
  Append32(dib, kind.headerSize);
  const int storedHigh = (icon ? 2 : 1) * (kind.topDown ? -high : high);
  if (kind.headerSize == 12) {
    Append16(dib, static_cast<std::uint32_t>(picture.width()));
    Append16(dib, static_cast<std::uint32_t>(storedHigh));
    Append16(dib, 1);
    Append16(dib, static_cast<std::uint32_t>(kind.bits));
  } else {
    Append32(dib, static_cast<std::uint32_t>(picture.width()));
    Append32(dib, static_cast<std::uint32_t>(storedHigh));
    Append16(dib, 1);
    Append16(dib, static_cast<std::uint32_t>(kind.bits));
    Append32(dib, kind.compression);
    Append32(dib, static_cast<std::uint32_t>(pixels.size()));
    Append32(dib, 2835);
    Append32(dib, 2835);
    Append32(dib, kind.bits <= 8 ? static_cast<std::uint32_t>(kBitmapPalette.size()) : 0);
    Append32(dib, 0);
    const std::vector<std::uint32_t> masks = BitmapMasks(kind.bits);
    for (size_t i = 0; dib.size() < static_cast<qsizetype>(kind.headerSize); ++i) {
      Append32(dib, kind.compression == kBitFields && i < masks.size() ? masks[i] : 0);
    }
    if (kind.headerSize == 40 && kind.compression == kBitFields) {
      for (size_t i = 0; i < 3; ++i) Append32(dib, masks[i]);
    }
  }
  if (kind.bits <= 8) {
    const int entries =
        kind.headerSize == 12 ? 1 << kind.bits : static_cast<int>(kBitmapPalette.size());
    for (int i = 0; i < entries; ++i) {
      const QRgb c =
          i < static_cast<int>(kBitmapPalette.size()) ? kBitmapPalette[static_cast<size_t>(i)] : 0;
      dib.append(static_cast<char>(qBlue(c)))
          .append(static_cast<char>(qGreen(c)))
          .append(static_cast<char>(qRed(c)));
      if (kind.headerSize != 12) dib.append('\0');
    }
  }
  return {dib, pixels};
}

// A BMP file of `picture`.
inline QByteArray Bmp(const QImage& picture, const BitmapKind& kind) {
  const DibParts dib = Dib(picture, kind);
  QByteArray file("BM");
  Append32(file, static_cast<std::uint32_t>(14 + dib.header.size() + dib.pixels.size()));
  Append32(file, 0);
  Append32(file, static_cast<std::uint32_t>(14 + dib.header.size()));
  return file + dib.header + dib.pixels;
}

// An ICO of entries, each the bytes of a PNG or a bitmap, with the size its directory
// claims for it.
struct IconEntry {
  QSize claimed;
  int bits;
  QByteArray bytes;
};

inline QByteArray Ico(const std::vector<IconEntry>& entries) {
  QByteArray file;
  Append16(file, 0);
  Append16(file, 1);
  Append16(file, static_cast<std::uint32_t>(entries.size()));
  auto at = static_cast<std::uint32_t>(6 + 16 * entries.size());
  QByteArray data;
  for (const IconEntry& entry : entries) {
    file.append(static_cast<char>(entry.claimed.width() & 0xFF))
        .append(static_cast<char>(entry.claimed.height() & 0xFF))
        .append('\0')
        .append('\0');
    Append16(file, 1);
    Append16(file, static_cast<std::uint32_t>(entry.bits));
    Append32(file, static_cast<std::uint32_t>(entry.bytes.size()));
    Append32(file, at + static_cast<std::uint32_t>(data.size()));
    data.append(entry.bytes);
  }
  return file + data;
}

}  // namespace vistrama::testing
