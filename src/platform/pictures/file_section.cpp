#include "platform/pictures/file_section.h"

#include <algorithm>

namespace vistrama {

FileSection::FileSection(QIODevice& file, qint64 start, qint64 size)
    : file_(file), start_(start), size_(size) {
  open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 FileSection::readData(char* data, qint64 most) {
  const qint64 count = std::min(most, size_ - pos());
  if (count <= 0) return count == 0 ? 0 : -1;
  if (!file_.seek(start_ + pos())) return -1;
  return file_.read(data, count);
}

}  // namespace vistrama
