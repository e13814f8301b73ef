#pragma once

#include <QIODevice>
#include <optional>

#include "platform/pictures/picture_decoder.h"

namespace vistrama {

// Decodes the first picture of a TIFF file with libtiff, averaged down to the drawn size
// as its rows are decoded, so that the picture is never held at full size. The common
// kinds (grey, palette, 8- and 16-bit RGB, with or without alpha, in strips or tiles, any
// compression libtiff reads) are read a row at a time, also from a single huge strip;
// rarer kinds (CMYK, YCbCr without JPEG, separate planes, ...) go through libtiff's
// RGBA reader a strip or a row of tiles at a time. Every buffer's size is checked against
// the limits before libtiff allocates it. The pixels keep the stored orientation: the
// orientation tag is left to the caller, as for EXIF. Raises Invalid picture for a file
// that is damaged, of a kind libtiff cannot turn into colour, or over the limits; never
// leaves a TIFF to Qt.
// Stripped files with a compression that pays for it are decoded on two threads where the
// options allow two, each with a libtiff handle of its own, a few strips at a time (at
// least DecodeOptions::tiffLeastBandBytes of decoded rows).
std::optional<DecodedPicture> DecodeTiff(QIODevice& file, const DecodeRequest& request);

}  // namespace vistrama
