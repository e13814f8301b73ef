#pragma once

#include <QByteArray>
#include <cstdint>

namespace vistrama::testing {

// `value` in its first `bytes` bytes, least significant first, as RIFF and WebP keep
// numbers.
inline QByteArray Little(std::uint32_t value, int bytes) {
  QByteArray little;
  for (int i = 0; i < bytes; ++i) little.append(static_cast<char>(value >> (8 * i) & 0xFF));
  return little;
}

// A RIFF chunk: its four letters, its length, its payload padded to an even length.
inline QByteArray Chunk(const char* fourcc, const QByteArray& payload) {
  QByteArray chunk = QByteArray(fourcc, 4) + Little(static_cast<std::uint32_t>(payload.size()), 4);
  chunk += payload;
  if (payload.size() % 2 != 0) chunk.append('\0');
  return chunk;
}

// The picture's own chunks (alpha and bitstream), past the RIFF header and the extended
// header of a still WebP file.
inline QByteArray BitstreamChunks(const QByteArray& webp) {
  return webp.mid(webp.mid(12, 4) == "VP8X" ? 12 + 18 : 12);
}

}  // namespace vistrama::testing
