#pragma once

#include <QIODevice>
#include <optional>

#include "platform/pictures/picture_decoder.h"

namespace vistrama {

// Decodes the first frame of a JPEG XL picture with libjxl on two threads where the options
// allow them, by the cheaper of two roads, each counted from the basic info against the
// share of the machine's memory that a whole-picture decoder may take
// (WholePictureBudget), before any pixel is decoded:
// - a file that keeps a JPEG losslessly (as cjxl makes of one) has libjxl rebuild that
//   JPEG, holding its coefficients (at most 6 bytes a pixel) and the JPEG's bytes, and the
//   JPEG is decoded scaled by libjpeg-turbo once libjxl has let go, as the file's
//   orientation says (the stored size is then the stored size, before any turn); a
//   kept JPEG that this road cannot show takes the other;
// - any other file has its pixels arrive in bands through libjxl's output callback, upright
//   as its orientation says (its stored size is then the upright size), averaged down to
//   the drawn size as each band completes, so that no copy of the picture is made at full
//   size besides the one libjxl keeps itself in floating point (about 16 bytes a pixel).
// libjxl's managed allocations are held to what is left. Raises Invalid picture for a file
// that is damaged, cut short or over the limits.
std::optional<DecodedPicture> DecodeJxl(QIODevice& file, const DecodeRequest& request);

}  // namespace vistrama
