#pragma once

#include <QIODevice>
#include <array>
#include <cstddef>
#include <cstdint>

namespace vistrama {

// The 8 bytes that begin a PNG chunk: its length, big-endian, and its type.
using PngChunkHeader = std::array<std::uint8_t, 8>;

// The longest chunk a PNG may hold.
inline constexpr std::uint32_t kMostPngChunkBytes = 0x7FFFFFFF;

std::uint32_t PngChunkLength(const PngChunkHeader& header);

bool IsPngIdat(const PngChunkHeader& header);

// The compressed picture data of a PNG, read from its file one IDAT chunk after another,
// each checked against its CRC, from the data of the first one (the file stands there,
// `firstLength` bytes before that chunk's CRC) to the header of the first chunk after them.
class PngIdatReader {
 public:
  PngIdatReader(QIODevice& file, std::uint32_t firstLength);

  // Reads `size` bytes into `out`, across as many chunks as they take, and fewer only
  // where the IDAT chunks end, whole or not; 0 once they have ended. A file may cut its
  // data into chunks of a byte each: a caller's step costs what its bytes cost, however
  // many chunks they come in.
  std::size_t Read(std::uint8_t* out, std::size_t size);

  // Once Read gave 0: whether a chunk was cut short, over the longest length or failed its
  // CRC, and otherwise the header of the chunk after the last IDAT chunk.
  bool Damaged() const { return damaged_; }
  const PngChunkHeader& Following() const { return following_; }

 private:
  bool NextChunk();

  QIODevice& file_;
  std::uint32_t left_;
  std::uint32_t crc_;
  bool ended_ = false;
  bool damaged_ = false;
  PngChunkHeader following_{};
};

}  // namespace vistrama
