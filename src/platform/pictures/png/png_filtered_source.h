#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>

#include "platform/pictures/png/png_idat.h"

namespace vistrama {

// How the IDAT chunks ended: damaged (cut short, a bad CRC, a fault in the stream found
// behind the rows' bytes), or followed by a chunk with this header; or an exception that
// stopped their reading, to be raised by the caller.
struct PngIdatEnd {
  bool damaged = false;
  PngChunkHeader following{};
  std::exception_ptr carried;
};

// A PNG's picture data inflated: its rows' filter bytes and filtered pixels, as libpng
// would inflate them from the IDAT chunks, stopping at the size the header gives (data
// to spare beyond that is left, as libpng leaves it). Fewer bytes come when the stream
// is damaged or short.
class PngFilteredSource {
 public:
  virtual ~PngFilteredSource() = default;

  // The next bytes, at most `most` of them, valid until the next call; empty at the end.
  virtual std::span<const std::uint8_t> Next(std::size_t most) = 0;

  // Once Next has come back empty or has given every byte.
  virtual PngIdatEnd End() = 0;
};

}  // namespace vistrama
