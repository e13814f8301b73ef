#pragma once

#include <QByteArrayView>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vistrama {

// HEIF and AVIF files are ISO base media files: a sequence of boxes, each a size, a
// four-letter type and a body.

// The body of the first top-level box of `type` in `file`, or none when the boxes do not
// add up or no such box is there.
std::optional<QByteArrayView> TopLevelBox(QByteArrayView file, std::string_view type);

// The number of items that a meta box's item information box lists: every item (a tile
// of a grid among them) that a reader of the file sets up. None when it is not there.
std::optional<std::uint32_t> ItemCount(QByteArrayView meta);

}  // namespace vistrama
