#include "platform/pictures/png/png_idat.h"

#include <libdeflate.h>

#include <algorithm>

namespace vistrama {
namespace {

constexpr std::uint8_t kIdat[4] = {'I', 'D', 'A', 'T'};

std::uint32_t BigEndian32(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
         std::uint32_t{bytes[2]} << 8 | bytes[3];
}

bool ReadExactly(QIODevice& file, std::uint8_t* out, std::size_t size) {
  const auto wanted = static_cast<qint64>(size);
  return file.read(reinterpret_cast<char*>(out), wanted) == wanted;
}

}  // namespace

std::uint32_t PngChunkLength(const PngChunkHeader& header) {
  return BigEndian32(header.data());
}

bool IsPngIdat(const PngChunkHeader& header) {
  return std::equal(std::begin(kIdat), std::end(kIdat), header.begin() + 4);
}

PngIdatReader::PngIdatReader(QIODevice& file, std::uint32_t firstLength)
    : file_(file), left_(firstLength), crc_(libdeflate_crc32(0, kIdat, sizeof kIdat)) {}

std::size_t PngIdatReader::Read(std::uint8_t* out, std::size_t size) {
  std::size_t given = 0;
  while (given < size && !ended_) {
    if (left_ == 0) {
      if (!NextChunk()) {
        damaged_ = true;
        ended_ = true;
      }
      continue;
    }
    const std::size_t count = std::min<std::size_t>(size - given, left_);
    if (!ReadExactly(file_, out + given, count)) {
      damaged_ = true;
      ended_ = true;
      break;
    }
    crc_ = libdeflate_crc32(crc_, out + given, count);
    left_ -= static_cast<std::uint32_t>(count);
    given += count;
  }
  return given;
}

// Checks the CRC of the chunk just read and reads the next header: another IDAT chunk, or
// the end of the picture data.
bool PngIdatReader::NextChunk() {
  std::uint8_t crc[4];
  if (!ReadExactly(file_, crc, sizeof crc) || BigEndian32(crc) != crc_) return false;
  PngChunkHeader header;
  if (!ReadExactly(file_, header.data(), header.size())) return false;
  if (!IsPngIdat(header)) {
    following_ = header;
    ended_ = true;
    return true;
  }
  if (PngChunkLength(header) > kMostPngChunkBytes) return false;
  left_ = PngChunkLength(header);
  crc_ = libdeflate_crc32(0, kIdat, sizeof kIdat);
  return true;
}

}  // namespace vistrama
