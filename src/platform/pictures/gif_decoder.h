#pragma once

#include <QIODevice>
#include <optional>

#include "platform/pictures/picture_decoder.h"

namespace vistrama {

// Decodes the first frame of a GIF with giflib, on its logical screen (the stored size),
// averaged down to the drawn size as its rows are decoded. The screen outside the frame
// and the frame's transparent pixels are black; an interlaced frame's rows are put in
// order. Raises Invalid picture for a file that is damaged, cut short, has no image, spends
// too many blocks before its first image, or is over the limits; never leaves a GIF to Qt.
std::optional<DecodedPicture> DecodeGif(QIODevice& file, const DecodeRequest& request);

}  // namespace vistrama
