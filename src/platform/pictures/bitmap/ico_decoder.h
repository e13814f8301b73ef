#pragma once

#include <QIODevice>
#include <optional>

#include "platform/pictures/picture_decoder.h"

namespace vistrama {

// Decodes the largest picture of an ICO: a PNG inside goes to the PNG decoder, a bitmap
// inside is read with its transparency mask. Either is held to the same limits as a file
// of its own, and one that the icon's directory places past the end of the file is cut
// short.
std::optional<DecodedPicture> DecodeIco(QIODevice& file, const DecodeRequest& request);

}  // namespace vistrama
