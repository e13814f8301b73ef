#include "platform/pictures/bitmap/ico_decoder.h"

#include <QtEndian>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/pictures/bitmap/dib.h"
#include "platform/pictures/buffers.h"
#include "platform/pictures/file_section.h"
#include "platform/pictures/picture_rows.h"
#include "platform/pictures/png/png_decoder.h"
#include "runtime/failure.h"

namespace vistrama {
namespace {

constexpr qint64 kHeaderBytes = 6;
constexpr qint64 kEntryBytes = 16;
constexpr qint64 kSmallestEntry = 8;

void Require(bool sound) {
  if (!sound) Raise(FailureNumber::InvalidPicture);
}

struct Entry {
  qint64 pixels = 0;
  int bits = 0;
  qint64 start = 0;
  qint64 size = 0;
};

// The entry with the most pixels, then the most bits a pixel, as the directory gives
// them (a side of 0 is 256).
Entry LargestEntry(QIODevice& file) {
  const QByteArray header = file.read(kHeaderBytes);
  Require(header.size() == kHeaderBytes);
  const int count = qFromLittleEndian<std::uint16_t>(header.constData() + 4);
  Require(count > 0);
  const QByteArray directory = file.read(count * kEntryBytes);
  Require(directory.size() == count * kEntryBytes);
  Entry largest;
  for (int i = 0; i < count; ++i) {
    const auto* bytes =
        reinterpret_cast<const std::uint8_t*>(directory.constData()) + i * kEntryBytes;
    Entry entry;
    entry.pixels = qint64{bytes[0] == 0 ? 256 : bytes[0]} * (bytes[1] == 0 ? 256 : bytes[1]);
    entry.bits = qFromLittleEndian<std::uint16_t>(bytes + 6);
    entry.size = qFromLittleEndian<std::uint32_t>(bytes + 8);
    entry.start = qFromLittleEndian<std::uint32_t>(bytes + 12);
    if (largest.size == 0 || entry.pixels > largest.pixels ||
        (entry.pixels == largest.pixels && entry.bits > largest.bits)) {
      largest = entry;
    }
  }
  Require(largest.size >= kSmallestEntry && largest.start + largest.size <= file.size());
  return largest;
}

// A bitmap entry: its colour rows, then a mask of one bit a pixel where 1 is transparent.
// Pixels of 32 bits carry their own opacity and may come without the mask.
DecodedPicture DecodeBitmap(QIODevice& entry, const DecodeSizeFor& decodeSizeFor) {
  const DibLayout layout = ReadDibHeader(entry, true);
  const QSize stored = layout.size;
  const int high = stored.height();
  const qint64 coloursAt = entry.pos();
  const qint64 maskAt = coloursAt + layout.rowBytes * high;
  const qint64 maskRowBytes = (qint64{stored.width()} + 31) / 32 * 4;
  const bool masked = maskAt + maskRowBytes * high <= entry.size();
  Require(masked || (layout.bits == 32 && maskAt <= entry.size()));

  QImage pixels = RecycledPicture(decodeSizeFor(stored));
  PictureRows rows(stored, pixels);
  std::vector<std::uint8_t> colours(static_cast<size_t>(layout.rowBytes));
  std::vector<std::uint8_t> mask(static_cast<size_t>(maskRowBytes));
  for (int y = 0; y < high; ++y) {
    const int storedY = high - 1 - y;
    Require(entry.seek(coloursAt + storedY * layout.rowBytes) &&
            entry.read(reinterpret_cast<char*>(colours.data()), layout.rowBytes) ==
                layout.rowBytes);
    std::uint8_t* row = rows.Row(y);
    DibRowToBgrx(layout, colours.data(), row);
    if (masked && layout.bits != 32) {
      Require(entry.seek(maskAt + storedY * maskRowBytes) &&
              entry.read(reinterpret_cast<char*>(mask.data()), maskRowBytes) == maskRowBytes);
      for (int x = 0; x < stored.width(); ++x) {
        if ((mask[static_cast<size_t>(x / 8)] >> (7 - x % 8)) & 1) {
          row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = 0;
        }
      }
    }
    rows.Done(row);
  }
  return DecodedPicture{stored, std::move(pixels)};
}

}  // namespace

std::optional<DecodedPicture> DecodeIco(QIODevice& file, const DecodeRequest& request) {
  Require(file.seek(0));
  const Entry largest = LargestEntry(file);
  FileSection entry(file, largest.start, largest.size);
  if (entry.peek(8) == QByteArray("\x89PNG\r\n\x1A\n", 8)) {
    std::optional<DecodedPicture> decoded = DecodePng(entry, request);
    Require(decoded.has_value());
    return decoded;
  }
  return DecodeBitmap(entry, request.sizeFor);
}

}  // namespace vistrama
