#pragma once

#include <QByteArray>

#include "platform/pictures/picture_decoder.h"

namespace vistrama {

// The decoder for a format named as PictureFormatOf names it ("jpeg", "png" ...), or
// none for a format that Qt's readers take.
PictureDecoder DecoderFor(const QByteArray& format);

}  // namespace vistrama
