#pragma once

#include <QByteArray>
#include <QIODevice>

namespace vistrama {

// The whole file from its start, for a library that decodes from memory; Invalid picture
// for an empty file or one larger than `mostBytes`, which the caller counts against the
// decoder's working memory.
QByteArray WholeFile(QIODevice& file, qint64 mostBytes);

}  // namespace vistrama
