#include "platform/pictures/bitmap/dib.h"

#include <QtEndian>
#include <bit>

#include "platform/picture_limits.h"
#include "runtime/failure.h"

namespace vistrama {
namespace {

constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kBitFields = 3;
constexpr std::uint32_t kAlphaBitFields = 6;
constexpr std::uint32_t kCoreHeader = 12;
constexpr std::uint32_t kInfoHeader = 40;
constexpr std::uint32_t kOs2Header = 64;
constexpr std::uint32_t kLargestHeader = 124;
constexpr std::uint32_t kMostPaletteEntries = 1 << 16;

void Require(bool sound) {
  if (!sound) Raise(FailureNumber::InvalidPicture);
}

QByteArray ReadExactly(QIODevice& file, qint64 count) {
  QByteArray bytes = file.read(count);
  Require(bytes.size() == count);
  return bytes;
}

std::uint16_t U16(const QByteArray& bytes, qsizetype at) {
  return qFromLittleEndian<std::uint16_t>(bytes.constData() + at);
}

std::uint32_t U32(const QByteArray& bytes, qsizetype at) {
  return qFromLittleEndian<std::uint32_t>(bytes.constData() + at);
}

bool KnownPixelKind(int bits, std::uint32_t compression, std::uint32_t headerSize) {
  switch (compression) {
    case kRgb:
      return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    case kDibRle8:
      return bits == 8;
    case kDibRle4:
      return bits == 4;
    case kBitFields:
    case kAlphaBitFields:
      // OS/2 gives these numbers to other compressions.
      return headerSize != kOs2Header && (bits == 16 || bits == 32);
    default:
      return false;
  }
}

// A channel's value scaled to 8 bits, whatever the width of its mask.
std::uint8_t Channel(std::uint32_t pixel, std::uint32_t mask) {
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const std::uint64_t most = mask >> shift;
  return static_cast<std::uint8_t>(((pixel & mask) >> shift) * std::uint64_t{255} / most);
}

std::uint8_t OverBlack(std::uint8_t colour, std::uint8_t alpha) {
  return static_cast<std::uint8_t>((colour * alpha + 127) / 255);
}

void Put(std::uint8_t* out, QRgb colour) {
  out[0] = static_cast<std::uint8_t>(qBlue(colour));
  out[1] = static_cast<std::uint8_t>(qGreen(colour));
  out[2] = static_cast<std::uint8_t>(qRed(colour));
  out[3] = 0xFF;
}

void MaskedRow(const DibLayout& layout, const std::uint8_t* stored, std::uint8_t* out) {
  const auto& [red, green, blue, alpha] = layout.masks;
  const int bytes = layout.bits / 8;
  for (int x = 0; x < layout.size.width(); ++x, stored += bytes, out += 4) {
    const std::uint32_t pixel = bytes == 2 ? qFromLittleEndian<std::uint16_t>(stored)
                                           : qFromLittleEndian<std::uint32_t>(stored);
    const std::uint8_t opacity = alpha == 0 ? 0xFF : Channel(pixel, alpha);
    out[0] = OverBlack(Channel(pixel, blue), opacity);
    out[1] = OverBlack(Channel(pixel, green), opacity);
    out[2] = OverBlack(Channel(pixel, red), opacity);
    out[3] = 0xFF;
  }
}

void IndexedRow(const DibLayout& layout, const std::uint8_t* stored, std::uint8_t* out) {
  const int bits = layout.bits;
  const unsigned most = (1u << bits) - 1;
  for (int x = 0; x < layout.size.width(); ++x, out += 4) {
    const int bit = x * bits;
    const unsigned shift = static_cast<unsigned>(8 - bits - bit % 8);
    Put(out, layout.palette[(stored[bit / 8] >> shift) & most]);
  }
}

void DefaultMasks(DibLayout& layout, bool icon) {
  if (layout.bits == 16) layout.masks = {0x7C00, 0x03E0, 0x001F, 0};
  if (layout.bits == 32) layout.masks = {0xFF0000, 0xFF00, 0xFF, icon ? 0xFF000000u : 0};
}

}  // namespace

DibLayout ReadDibHeader(QIODevice& file, bool icon) {
  const std::uint32_t headerSize = U32(ReadExactly(file, 4), 0);
  Require(headerSize == kCoreHeader || (headerSize >= kInfoHeader && headerSize <= kLargestHeader));
  const QByteArray header = ReadExactly(file, headerSize - 4);
  DibLayout layout;
  qint64 wide = 0;
  qint64 high = 0;
  std::uint32_t colours = 0;
  if (headerSize == kCoreHeader) {
    wide = U16(header, 0);
    high = U16(header, 2);
    layout.bits = U16(header, 6);
  } else {
    wide = static_cast<std::int32_t>(U32(header, 0));
    high = static_cast<std::int32_t>(U32(header, 4));
    layout.bits = U16(header, 10);
    layout.compression = U32(header, 12);
    colours = U32(header, 28);
  }
  Require(KnownPixelKind(layout.bits, layout.compression, headerSize));
  layout.topDown = high < 0;
  high = high < 0 ? -high : high;
  if (icon) {
    Require(!layout.topDown && layout.compression != kDibRle8 && layout.compression != kDibRle4);
    high /= 2;
  }
  Require(!(layout.topDown && (layout.compression == kDibRle8 || layout.compression == kDibRle4)));
  Require(wide > 0 && high > 0 && wide * high <= kMostPicturePixels);
  layout.size = QSize(static_cast<int>(wide), static_cast<int>(high));
  layout.rowBytes = (wide * layout.bits + 31) / 32 * 4;

  DefaultMasks(layout, icon);
  if (layout.compression == kBitFields || layout.compression == kAlphaBitFields) {
    // From the second version of the header on, the masks are part of it.
    const QByteArray masks =
        headerSize >= kInfoHeader + 12
            ? header.mid(kInfoHeader - 4, headerSize >= kInfoHeader + 16 ? 16 : 12)
            : ReadExactly(file, layout.compression == kAlphaBitFields ? 16 : 12);
    layout.masks = {U32(masks, 0), U32(masks, 4), U32(masks, 8),
                    masks.size() >= 16 ? U32(masks, 12) : 0};
  }

  if (colours == 0 && layout.bits <= 8) colours = 1u << layout.bits;
  Require(colours <= kMostPaletteEntries);
  const std::uint32_t entryBytes = headerSize == kCoreHeader ? 3 : 4;
  const QByteArray palette = ReadExactly(file, qint64{colours} * entryBytes);
  if (layout.bits <= 8) {
    layout.palette.assign(256, qRgb(0, 0, 0));
    for (std::uint32_t i = 0; i < colours && i < 256; ++i) {
      const auto* entry =
          reinterpret_cast<const std::uint8_t*>(palette.constData()) + i * entryBytes;
      layout.palette[i] = qRgb(entry[2], entry[1], entry[0]);
    }
  }
  return layout;
}

void DibRowToBgrx(const DibLayout& layout, const std::uint8_t* stored, std::uint8_t* out) {
  if (layout.bits <= 8) return IndexedRow(layout, stored, out);
  if (layout.bits == 24) {
    for (int x = 0; x < layout.size.width(); ++x, stored += 3, out += 4) {
      out[0] = stored[0];
      out[1] = stored[1];
      out[2] = stored[2];
      out[3] = 0xFF;
    }
    return;
  }
  MaskedRow(layout, stored, out);
}

void IndicesToBgrx(const DibLayout& layout, const std::uint8_t* indices, std::uint8_t* out) {
  for (int x = 0; x < layout.size.width(); ++x, out += 4) Put(out, layout.palette[indices[x]]);
}

}  // namespace vistrama
