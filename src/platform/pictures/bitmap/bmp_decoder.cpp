#include "platform/pictures/bitmap/bmp_decoder.h"

#include <QtEndian>
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/picture_limits.h"
#include "platform/pictures/bitmap/dib.h"
#include "platform/pictures/buffers.h"
#include "platform/pictures/picture_rows.h"
#include "runtime/failure.h"

namespace vistrama {
namespace {

constexpr qint64 kFileHeaderBytes = 14;
constexpr qint64 kPieceBytes = qint64{64} << 10;

void Require(bool sound) {
  if (!sound) Raise(FailureNumber::InvalidPicture);
}

// The bytes of a run-length encoded bitmap, read in pieces; its end is the end of the
// file.
class ByteStream {
 public:
  explicit ByteStream(QIODevice& file) : file_(file) {}

  std::uint8_t Next() {
    if (at_ == piece_.size()) {
      piece_ = file_.read(kPieceBytes);
      at_ = 0;
      Require(!piece_.isEmpty());
    }
    return static_cast<std::uint8_t>(piece_[at_++]);
  }

 private:
  QIODevice& file_;
  QByteArray piece_;
  qsizetype at_ = 0;
};

// The palette indices of a run-length encoded bitmap, one byte a pixel, in stored order
// (bottom row first). Runs past the right edge are cut off there; a stream that ends
// before its end-of-bitmap mark is cut short.
// A few bytes of runs and jumps claim any size, and the indices are held whole: run-length
// bitmaps are palette drawings, and 64 million pixels is far beyond any made in practice.
constexpr qint64 kMostRunLengthPixels = qint64{64} << 20;

std::vector<std::uint8_t> RunLengthIndices(QIODevice& file, const DibLayout& layout) {
  const qint64 wide = layout.size.width();
  const qint64 high = layout.size.height();
  Require(wide * high <= kMostRunLengthPixels);
  std::vector<std::uint8_t> indices(static_cast<size_t>(wide * high), 0);
  const bool nibbles = layout.compression == kDibRle4;
  ByteStream stream(file);
  qint64 x = 0;
  qint64 row = 0;
  auto put = [&](std::uint8_t index) {
    if (x < wide && row < high) indices[static_cast<size_t>(row * wide + x)] = index;
    ++x;
  };
  while (row < high) {
    const std::uint8_t count = stream.Next();
    const std::uint8_t value = stream.Next();
    if (count > 0) {
      for (int i = 0; i < count; ++i) {
        put(nibbles ? static_cast<std::uint8_t>(i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
      }
    } else if (value == 0) {
      x = 0;
      ++row;
    } else if (value == 1) {
      break;
    } else if (value == 2) {
      x += stream.Next();
      row += stream.Next();
    } else {
      const int bytes = nibbles ? (value + 1) / 2 : value;
      for (int i = 0; i < bytes; ++i) {
        const std::uint8_t byte = stream.Next();
        if (!nibbles) {
          put(byte);
          continue;
        }
        put(static_cast<std::uint8_t>(byte >> 4));
        if (2 * i + 1 < value) put(byte & 0x0F);
      }
      if (bytes % 2 == 1) stream.Next();
    }
  }
  return indices;
}

}  // namespace

std::optional<DecodedPicture> DecodeBmp(QIODevice& file, const DecodeRequest& request) {
  Require(file.seek(0));
  const QByteArray fileHeader = file.read(kFileHeaderBytes);
  Require(fileHeader.size() == kFileHeaderBytes && fileHeader.startsWith("BM"));
  const qint64 pixelsAt = qFromLittleEndian<std::uint32_t>(fileHeader.constData() + 10);
  const DibLayout layout = ReadDibHeader(file, false);
  const QSize stored = layout.size;
  const int high = stored.height();
  const bool runLength = layout.compression == kDibRle8 || layout.compression == kDibRle4;
  Require(runLength || pixelsAt + layout.rowBytes * high <= file.size());
  std::vector<std::uint8_t> indices;
  if (runLength) {
    Require(file.seek(pixelsAt));
    indices = RunLengthIndices(file, layout);
  }

  QImage pixels = RecycledPicture(request.sizeFor(stored));
  PictureRows rows(stored, pixels);
  std::vector<std::uint8_t> storedRow(runLength ? 0 : static_cast<size_t>(layout.rowBytes));
  for (int y = 0; y < high; ++y) {
    const int storedY = layout.topDown ? y : high - 1 - y;
    std::uint8_t* row = rows.Row(y);
    if (runLength) {
      IndicesToBgrx(layout, indices.data() + qint64{storedY} * stored.width(), row);
    } else {
      Require(file.seek(pixelsAt + storedY * layout.rowBytes));
      Require(file.read(reinterpret_cast<char*>(storedRow.data()), layout.rowBytes) ==
              layout.rowBytes);
      DibRowToBgrx(layout, storedRow.data(), row);
    }
    rows.Done(row);
  }
  return DecodedPicture{stored, std::move(pixels)};
}

}  // namespace vistrama
