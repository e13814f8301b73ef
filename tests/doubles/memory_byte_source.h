#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "platform/byte_source.h"

namespace vistrama::testing {

// Bytes held in memory, handed out at most `piece` bytes a read, so that a test can put
// the reader's chunk boundaries wherever it likes.
class MemoryByteSource final : public ByteSource {
 public:
  MemoryByteSource(std::string bytes, std::size_t piece)
      : bytes_(std::move(bytes)), piece_(piece) {}

  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t count = std::min({size, piece_, bytes_.size() - offset_});
    std::memcpy(buffer, bytes_.data() + offset_, count);
    offset_ += count;
    return count;
  }

  void Rewind() override { offset_ = 0; }

 private:
  std::string bytes_;
  std::size_t piece_;
  std::size_t offset_ = 0;
};

}  // namespace vistrama::testing
