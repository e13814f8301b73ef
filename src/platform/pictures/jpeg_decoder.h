#pragma once

#include <QIODevice>
#include <QImage>
#include <QSize>
#include <optional>

namespace vistrama {

// Decodes a JPEG from the start of `file` straight to `size` (in its stored orientation),
// as 32-bit RGB, without ever holding a larger picture: libjpeg scales while it decodes
// the blocks, by the smallest of 1/8, 1/4, 1/2 and 1 that still gives at least `size`
// (its fast scales: 1/2 decodes faster than 3/8), and the rows it delivers are averaged
// down to `size` as they come. Gives nothing, and leaves `file` where it was, for a JPEG
// that it does not decode so: CMYK, or `size` larger than the picture. Raises Invalid
// picture for one that libjpeg refuses.
std::optional<QImage> DecodeJpegAtSize(QIODevice& file, QSize size);

}  // namespace vistrama
