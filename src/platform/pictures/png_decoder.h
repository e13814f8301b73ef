#pragma once

#include <QIODevice>
#include <QImage>
#include <QSize>
#include <optional>

namespace vistrama {

// Decodes an opaque PNG from the start of `file` straight to `size`, as 32-bit RGB,
// without ever holding a larger picture: the rows that libpng delivers are averaged down
// to `size` as they come. Gives nothing, and leaves `file` where it was, for a PNG that
// it does not decode so: one with transparency, an interlaced one, or `size` larger than
// the picture. Raises Invalid picture for one that libpng refuses (cut short, damaged).
std::optional<QImage> DecodePngAtSize(QIODevice& file, QSize size);

}  // namespace vistrama
