#pragma once

#include <QIODevice>
#include <cstdint>
#include <optional>

namespace vistrama {

// The bytes of a TIFF as several libtiff handles may read them at once, each from a
// position of its own: an open file read at given offsets, or bytes in memory. The device
// it comes from must outlive it and must not be written meanwhile.
class TiffSource {
 public:
  // Nothing for a device that cannot be read at an offset without moving it (a part of
  // another file, a pipe).
  static std::optional<TiffSource> Of(QIODevice& device);

  // Up to `size` bytes from `offset`; the count read, or -1 on a read error.
  std::int64_t ReadAt(std::int64_t offset, void* data, std::int64_t size) const;
  std::int64_t Size() const { return size_; }

 private:
  TiffSource(int descriptor, const char* bytes, std::int64_t size)
      : descriptor_(descriptor), bytes_(bytes), size_(size) {}

  int descriptor_;
  const char* bytes_;
  std::int64_t size_;
};

}  // namespace vistrama
