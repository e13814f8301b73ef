#pragma once

#include <QIODevice>
#include <QImage>
#include <QSize>
#include <functional>
#include <optional>

namespace vistrama {

// What a decoder gives back: the picture's stored size (before any EXIF turn) and its
// pixels at the size that was asked for.
struct DecodedPicture {
  QSize stored;
  QImage pixels;
};

// For a picture's stored size, the size to decode it at, in the stored orientation and
// never larger than the stored size on either side: the size the picture will be drawn
// at, so that the drawn picture needs no further scaling.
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
