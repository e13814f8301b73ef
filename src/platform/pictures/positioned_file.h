#pragma once

#include <QIODevice>
#include <cstdint>
#include <optional>

namespace vistrama {

// A picture file's bytes read at any position, from any thread, without moving the
// device that the loader reads from: a file is read with pread on its descriptor, a
// buffer straight from its memory. The device must stay open and unchanged while it is
// used.
class PositionedFile {
 public:
  // Nothing for a device that cannot be read this way.
  static std::optional<PositionedFile> Of(QIODevice& device);

  // Up to `most` bytes at `at`, fewer at the end of the file; 0 past it or on a failure.
  std::int64_t ReadAt(std::int64_t at, std::uint8_t* into, std::int64_t most) const;

 private:
  PositionedFile() = default;

  const char* memory_ = nullptr;
  std::int64_t size_ = 0;
  int descriptor_ = -1;
};

}  // namespace vistrama
