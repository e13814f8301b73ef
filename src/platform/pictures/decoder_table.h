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
  // The decoder turns the picture upright itself, as the file says: its stored size is
  // the upright size and no orientation is read besides.
  bool upright;
};

// The format whose signature the file's first bytes carry, or none for any other content.
// A named format goes straight to its decoder or its Qt handler, instead of every handler
// being asked in turn whether it reads the file, where a lax one (TGA has no signature)
// may claim it first.
const PictureFormat* PictureFormatOf(QIODevice& file);

}  // namespace vistrama
