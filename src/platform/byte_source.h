#pragma once

#include <cstddef>

namespace vistrama {

// A stream of bytes that can be read again from its start.
class ByteSource {
 public:
  virtual ~ByteSource() = default;

  // Reads up to `size` bytes into `buffer` and returns how many it read; 0 only at the
  // end. Raises PathFileAccessError when the bytes cannot be read.
  virtual std::size_t Read(char* buffer, std::size_t size) = 0;

  // Goes back to the first byte.
  virtual void Rewind() = 0;
};

}  // namespace vistrama
