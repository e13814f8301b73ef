#pragma once

#include <QIODevice>
#include <optional>

#include "platform/pictures/picture_decoder.h"

namespace vistrama {

// Decodes the primary picture of a HEIF or AVIF file (an animation or a burst shows it).
// A picture coded whole in HEVC or AV1 and a grid of such tiles go the show's own road
// (heif_row_road.h): its own reader of the boxes, libde265 or dav1d, and a conversion a
// row at a time, at the stored size of what the picture keeps, with the orientation of
// its rotation and mirroring given back. Anything else (a grid with an alpha plane,
// transformed tiles), and every file when the options ask for libheif's built-in
// decoders, goes to libheif, which decodes only at full size and is given upright:
// there the number of items (each tile of a grid is one), the size and everything libheif
// holds while it decodes are checked before it starts. On either road, what the header
// claims and what a road holds are checked before anything is decoded, and the rows are
// averaged down to the drawn size. Raises Invalid picture for a file that is damaged,
// cut short, over the limits, whose codec is missing, whose grid is inconsistent, or
// whose picture or tiles are coded at another size than they declare.
std::optional<DecodedPicture> DecodeHeif(QIODevice& file, const DecodeRequest& request);

}  // namespace vistrama
