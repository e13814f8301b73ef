#pragma once

#include <QIODevice>

#include "platform/pictures/picture_decoder.h"

namespace vistrama {

// One picture format: how its files start and what decodes them.
struct PictureFormat {
  // Qt's name of the format, for its readers and the orientation they read.
  const char* name;
  // Whether a file that starts with `head` (at most kHeadBytes) is of this format.
  bool (*recognises)(QByteArrayView head);
  // The format's own decoder; none leaves the format to Qt's readers.
  PictureDecoder decode;
  // No orientation is asked of Qt's readers: the decoder turns the picture upright
  // itself (its stored size is then the upright size), or gives the orientation that it
  // read (DecodedPicture::orientation), or the format has none.
  bool upright;
};

// The format whose signature the file's first bytes carry, or none for any other content.
// A named format goes straight to its decoder or its Qt handler, instead of every handler
// being asked in turn whether it reads the file, where a lax one (TGA has no signature)
// may claim it first.
const PictureFormat* PictureFormatOf(QIODevice& file);

}  // namespace vistrama
