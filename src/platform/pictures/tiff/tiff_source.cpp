#include "platform/pictures/tiff/tiff_source.h"

#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vistrama {

std::optional<TiffSource> TiffSource::Of(QIODevice& device) {
  if (auto* file = qobject_cast<QFile*>(&device); file != nullptr && file->handle() >= 0) {
    return TiffSource(file->handle(), nullptr, file->size());
  }
  if (auto* buffer = qobject_cast<QBuffer*>(&device); buffer != nullptr) {
    return TiffSource(-1, buffer->data().constData(), buffer->data().size());
  }
  return std::nullopt;
}

std::int64_t TiffSource::ReadAt(std::int64_t offset, void* data, std::int64_t size) const {
  if (offset < 0 || size < 0) return -1;
  if (offset >= size_) return 0;
  const std::int64_t wanted = std::min(size, size_ - offset);
  if (bytes_ != nullptr) {
    std::memcpy(data, bytes_ + offset, static_cast<size_t>(wanted));
    return wanted;
  }
  std::int64_t done = 0;
  while (done < wanted) {
    const ssize_t got = pread(descriptor_, static_cast<char*>(data) + done,
                              static_cast<size_t>(wanted - done), offset + done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += got;
  }
  return done;
}

}  // namespace vistrama
