#pragma once

#include <QIODevice>
#include <optional>

#include "platform/pictures/picture_decoder.h"

namespace vistrama {

// Decodes any PNG (colour, grey, palette, 1 to 16 bits, with or without transparency,
// plain or interlaced) with libpng straight to the asked size: the rows libpng delivers
// are brought to 8-bit BGRX, composed over black where they are transparent, and
// averaged down as they come, or written straight into the picture when it has the
// stored size. An interlaced PNG comes whole only after its last pass, so it is gathered
// at its stored size first, within the decoder's memory limit. The picture data is
// inflated apart from libpng, whole or on a second thread, as DecodeOptions::pngInflation
// says.
std::optional<DecodedPicture> DecodePng(QIODevice& file, const DecodeRequest& request);

}  // namespace vistrama
