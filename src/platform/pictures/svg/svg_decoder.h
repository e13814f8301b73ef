#pragma once

#include <QByteArrayView>
#include <QIODevice>
#include <optional>

#include "platform/pictures/picture_decoder.h"

namespace vistrama {

// Whether the file's first bytes are those of an SVG drawing: after an optional byte
// order mark, an XML declaration, a comment, an SVG document type or an svg element; or
// a gzip stream (SVGZ), the only compressed file that a picture loader is given.
bool IsSvg(QByteArrayView head);

// Draws an SVG or SVGZ drawing with Qt SVG straight at the drawn size, on black, from its
// natural size (its width and height, else its view box). The file, its inflated text,
// its elements and their nesting are bounded, and a drawing that declares entities is
// refused, before Qt parses it, so that a hostile drawing can take neither the memory nor
// the time of the show. Raises Invalid picture for a drawing that is damaged, over those
// bounds, or without a size.
std::optional<DecodedPicture> DecodeSvg(QIODevice& file, const DecodeRequest& request);

}  // namespace vistrama
