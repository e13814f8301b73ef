#include "platform/pictures/buffers.h"

#include <cstddef>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

#include "platform/posix/mapped_memory.h"

namespace vistrama {
namespace {

// Smaller pictures come from the heap as usual.
constexpr std::size_t kSmallestRecycled = std::size_t{1} << 20;

// Opaque 32-bit pixels, as every decoder writes them.
constexpr QImage::Format kFormat = QImage::Format_RGB32;
constexpr qsizetype kPixelBytes = 4;

struct Buffer {
  void* data = nullptr;
  std::size_t bytes = 0;
};

Buffer Take(std::size_t bytes) {
  void* data = TakeMappedMemory(bytes);
  return data == nullptr ? Buffer{} : Buffer{data, bytes};
}

void Give(Buffer buffer) {
  GiveMappedMemory(buffer.data, buffer.bytes);
}

// The one buffer kept for the next picture. One too small for it is given back before a
// new one is taken.
class Spare {
 public:
  Buffer Claim(std::size_t bytes) {
    Buffer claimed{};
    {
      const std::lock_guard<std::mutex> lock(guard_);
      std::swap(claimed, kept_);
    }
    if (claimed.bytes >= bytes) return claimed;
    Give(claimed);
    return Buffer{};
  }

  void Keep(Buffer buffer) {
    Buffer dropped = buffer;
    {
      const std::lock_guard<std::mutex> lock(guard_);
      if (buffer.bytes >= kept_.bytes) std::swap(dropped, kept_);
    }
    Give(dropped);
  }

 private:
  std::mutex guard_;
  Buffer kept_;
};

Spare& TheSpare() {
  static Spare spare;
  return spare;
}

void Recycle(void* info) {
  auto* buffer = static_cast<Buffer*>(info);
  TheSpare().Keep(*buffer);
  delete buffer;
}

}  // namespace

QImage RecycledPicture(QSize size) {
  const qsizetype bytesPerLine = qsizetype{size.width()} * kPixelBytes;
  if (size.isEmpty() || bytesPerLine > std::numeric_limits<qsizetype>::max() / size.height()) {
    throw std::bad_alloc();
  }
  const auto bytes = static_cast<std::size_t>(bytesPerLine * size.height());
  if (bytes < kSmallestRecycled) {
    QImage small(size, kFormat);
    if (small.isNull()) throw std::bad_alloc();
    return small;
  }
  auto info = std::make_unique<Buffer>(TheSpare().Claim(bytes));
  if (info->data == nullptr) *info = Take(bytes);
  if (info->data == nullptr) throw std::bad_alloc();
  auto* data = static_cast<uchar*>(info->data);
  return QImage(data, size.width(), size.height(), bytesPerLine, kFormat, Recycle, info.release());
}

}  // namespace vistrama
