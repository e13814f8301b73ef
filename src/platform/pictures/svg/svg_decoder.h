#pragma once

#include <QIODevice>
#include <optional>

#include "platform/pictures/picture_decoder.h"

namespace vistrama {

// Draws an SVG or SVGZ drawing with Qt SVG straight at the drawn size, on black, from its
// natural size (its width and height, else its view box). The file, its inflated text,
// its elements, their nesting, its text and its inline pictures are bounded, and a drawing
// that declares entities is refused, before Qt parses it; Qt is given nothing that names a
// file or URL outside the drawing, and the pictures inside it come decoded by the show's
// own decoders; the work of drawing it is priced before it is drawn. So a hostile drawing
// can take neither the memory nor the time of the show, nor show another file. Raises
// Invalid picture for a drawing that is damaged, over those bounds, or without a size.
std::optional<DecodedPicture> DecodeSvg(QIODevice& file, const DecodeRequest& request);

}  // namespace vistrama
