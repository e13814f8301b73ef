#include "platform/pictures/whole_file.h"

#include "runtime/failure.h"

namespace vistrama {

QByteArray WholeFile(QIODevice& file, qint64 mostBytes) {
  const qint64 size = file.size();
  if (size <= 0 || size > mostBytes || !file.seek(0)) Raise(FailureNumber::InvalidPicture);
  QByteArray bytes = file.read(size);
  if (bytes.size() != size) Raise(FailureNumber::InvalidPicture);
  return bytes;
}

}  // namespace vistrama
