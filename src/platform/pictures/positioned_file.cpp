#include "platform/pictures/positioned_file.h"

#include <unistd.h>

#include <QBuffer>
#include <QFileDevice>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vistrama {

std::optional<PositionedFile> PositionedFile::Of(QIODevice& device) {
  PositionedFile file;
  if (auto* buffer = qobject_cast<QBuffer*>(&device)) {
    file.memory_ = buffer->buffer().constData();
    file.size_ = buffer->buffer().size();
    return file;
  }
  if (auto* opened = qobject_cast<QFileDevice*>(&device);
      opened != nullptr && opened->handle() >= 0) {
    file.descriptor_ = opened->handle();
    return file;
  }
  return std::nullopt;
}

std::int64_t PositionedFile::ReadAt(std::int64_t at, std::uint8_t* into, std::int64_t most) const {
  if (at < 0 || most <= 0) return 0;
  if (descriptor_ < 0) {
    const std::int64_t count = std::clamp<std::int64_t>(size_ - at, 0, most);
    if (count > 0) std::memcpy(into, memory_ + at, static_cast<size_t>(count));
    return count;
  }
  for (;;) {
    const ssize_t read = ::pread(descriptor_, into, static_cast<size_t>(most), at);
    if (read >= 0) return read;
    if (errno != EINTR) return 0;
  }
}

}  // namespace vistrama
