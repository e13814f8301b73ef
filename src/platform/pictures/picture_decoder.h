#pragma once

#include <QIODevice>
#include <QImage>
#include <QSize>
#include <functional>
#include <optional>

namespace vistrama {

// What a decoder gives back: the picture's stored size (before any turn), its pixels at
// the size that was asked for, and the orientation that the picture carries, as EXIF
// numbers it (1 to 8): from its Exif data, or the format's own tag. 1 where it has none,
// or where the decoder has turned the picture upright itself (its stored size is then
// the upright size).
struct DecodedPicture {
  QSize stored;
  QImage pixels;
  int orientation = 1;
};

// For a picture's stored size, the size to decode it at, in the stored orientation and
// never larger than the stored size on either side: the size the picture will be drawn
// at, so that the drawn picture needs no further scaling. A decoder that reads the
// orientation itself asks with the sides of a turned picture swapped and swaps the
// answer back, so that the loader need not know the orientation before decoding.
using DecodeSizeFor = std::function<QSize(QSize stored)>;

// A decoder reads one format from the start of `file` with that format's own library. It
// checks the values the library itself reads against the picture limits before anything
// of picture size is allocated, and decodes straight to decodeSizeFor(stored) as
// QImage::Format_RGB32, transparency composed over the black background. It gives
// nothing, with `file` back at its start, for a picture that it leaves to Qt; it raises
// Invalid picture for a picture that is damaged or over the limits.
using PictureDecoder = std::optional<DecodedPicture> (*)(QIODevice& file,
                                                         const DecodeSizeFor& decodeSizeFor);

}  // namespace vistrama
