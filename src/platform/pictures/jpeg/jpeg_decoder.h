#pragma once

#include "platform/pictures/picture_decoder.h"

namespace vistrama {

// Decodes any JPEG (colour, grey, CMYK; baseline or progressive) with libjpeg-turbo
// straight to the asked size, without ever holding a larger picture: libjpeg scales while
// it decodes the blocks, by the smallest of 1/8, 1/4, 1/2 and 1 that still gives at least
// that size (its fast scales: 1/2 decodes faster than 3/8), and the rows it delivers are
// averaged down as they come, or decoded straight into the picture when the scale gives
// the size exactly. The size, the coefficient memory of a progressive picture and the
// number of scans are checked as libjpeg reads them. A baseline picture of a megapixel
// or more with restart markers is decoded in two halves on two threads, where the options
// allow two, into the same pixels that one thread gives.
std::optional<DecodedPicture> DecodeJpeg(QIODevice& file, const DecodeRequest& request);

}  // namespace vistrama
