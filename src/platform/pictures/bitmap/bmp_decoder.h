#pragma once

#include <QIODevice>
#include <optional>

#include "platform/pictures/picture_decoder.h"

namespace vistrama {

// Decodes a BMP: 1, 4 and 8 bits a pixel with a palette (run-length encoded too), 16, 24
// and 32 bits with or without their own channel masks, stored bottom-up or top-down.
// Rows are read one at a time and averaged down as they come; a file that ends before
// its last row is refused, whatever its header claims.
std::optional<DecodedPicture> DecodeBmp(QIODevice& file, const DecodeRequest& request);

}  // namespace vistrama
