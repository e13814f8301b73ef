#pragma once

#include <QByteArrayView>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vistrama {

// HEIF, AVIF and Canon's CR3 are ISO base media files: a sequence of boxes, each a size,
// a four-letter type and a body, the first one (ftyp) naming the brands the file keeps to.

// Whether `head` starts with an ftyp box whose major brand is `brand`.
bool HasMajorBrand(QByteArrayView head, std::string_view brand);

// Whether `head` starts with an ftyp box that names one of `brands` (four letters each,
// back to back) as its major or a compatible brand.
bool HasAnyBrand(QByteArrayView head, std::string_view brands);

// The body of the first top-level box of `type` in `file`, or none when the boxes do not
// add up or no such box is there.
std::optional<QByteArrayView> TopLevelBox(QByteArrayView file, std::string_view type);

// The number of items that a meta box's item information box lists: every item (a tile
// of a grid among them) that a reader of the file sets up. None when it is not there.
std::optional<std::uint32_t> ItemCount(QByteArrayView meta);

}  // namespace vistrama
