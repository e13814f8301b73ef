#pragma once

#include "platform/pictures/picture_decoder.h"
#include "platform/pictures/png/png_filtered_stream.h"

namespace vistrama {

// Decodes any PNG (colour, grey, palette, 1 to 16 bits, with or without transparency,
// plain or interlaced) with libpng straight to the asked size: the rows libpng delivers
// are brought to 8-bit BGRX, composed over black where they are transparent, and
// averaged down as they come, or written straight into the picture when it has the
// stored size. An interlaced PNG comes whole only after its last pass, so it is gathered
// at its stored size first, within the decoder's memory limit.
std::optional<DecodedPicture> DecodePng(QIODevice& file, const DecodeSizeFor& decodeSizeFor);

}  // namespace vistrama

namespace vistrama {

// The same with the picture data inflated a given way: by libpng alone, the single-thread
// path, for the tests that compare pixels and for the benchmarks.
std::optional<DecodedPicture> DecodePngWith(QIODevice& file, const DecodeSizeFor& decodeSizeFor,
                                            PngInflation inflation);

}  // namespace vistrama
