#pragma once

#include <QIODevice>
#include <optional>

#include "platform/pictures/picture_decoder.h"

namespace vistrama {

// Decodes a WebP picture with libwebp, scaled while it decodes, straight into the picture
// it delivers. An animated WebP gives its first frame on its canvas, without the canvas
// ever being built at full size. The whole file is read into memory first (libwebp
// decodes from memory); it counts against the decoder's working memory together with
// what libwebp keeps for the kind of picture. Raises Invalid picture for a file that is
// damaged, cut short or over the limits; never leaves a WebP to Qt.
std::optional<DecodedPicture> DecodeWebp(QIODevice& file, const DecodeRequest& request);

}  // namespace vistrama
