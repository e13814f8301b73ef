#pragma once

#include <QByteArray>
#include <QIODevice>

namespace vistrama {

// The Qt name of the format whose signature the device's first bytes carry, for the
// formats a slide show meets ("jpeg", "png", "gif", "bmp", "webp", "tiff", "ico"), or
// empty for any other content. A named format goes straight to its handler, instead of
// every handler being asked in turn whether it reads the file, where a lax one (TGA has
// no signature) may claim it first.
QByteArray PictureFormatOf(QIODevice& device);

}  // namespace vistrama
