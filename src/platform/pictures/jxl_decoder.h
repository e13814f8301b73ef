#pragma once

#include <QIODevice>
#include <optional>

#include "platform/pictures/picture_decoder.h"

namespace vistrama {

// Decodes the first frame of a JPEG XL picture with libjxl on two threads where the options
// allow them, upright as its orientation says: its stored size is the upright size. The
// pixels arrive in bands through libjxl's output callback and are averaged down to the
// drawn size as each band completes, so that no copy of the picture is made at full size
// besides the one libjxl keeps itself, in floating point; that one is counted from the
// basic info against the limits before any pixel is decoded, and libjxl's managed
// allocations are held to what is left. Raises Invalid picture for a file that is
// damaged, cut short or over the limits.
std::optional<DecodedPicture> DecodeJxl(QIODevice& file, const DecodeRequest& request);

}  // namespace vistrama
