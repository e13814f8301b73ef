#pragma once

#include <QIODevice>
#include <optional>

#include "platform/pictures/picture_decoder.h"

namespace vistrama {

// Decodes the primary picture of a HEIF or AVIF file with libheif (an animation or a
// burst shows it too), upright with the rotation, mirroring and crop the file gives it:
// its stored size is the upright size. libheif decodes only at full size, so the number
// of items (each tile of a grid is one), the size and everything libheif holds while it
// decodes are checked before it starts; its rows are then averaged down to the drawn
// size. HEVC and AV1 go to the show's own decoders (heif_plugins.h) unless the options
// ask for libheif's built-in ones. Raises Invalid picture for a file that is damaged, cut
// short, over the limits, whose codec libheif lacks, or whose picture or tiles are coded
// at another size than they declare.
std::optional<DecodedPicture> DecodeHeif(QIODevice& file, const DecodeRequest& request);

}  // namespace vistrama
