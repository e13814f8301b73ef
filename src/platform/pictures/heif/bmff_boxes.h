#pragma once

#include <QByteArrayView>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vistrama {

// HEIF and AVIF files are ISO base media files: a sequence of boxes, each a size, a
// four-letter type and a body.

// The body of the first top-level box of `type` in `file`, or none when the boxes do not
// add up or no such box is there.
std::optional<QByteArrayView> TopLevelBox(QByteArrayView file, std::string_view type);

// The number of items that a meta box's item information box lists: every item (a tile
// of a grid among them) that a reader of the file sets up. None when it is not there.
std::optional<std::uint32_t> ItemCount(QByteArrayView meta);

// The width and height an item declares for itself (its image spatial extents), before
// any turn or crop.
struct DeclaredSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const DeclaredSize&) const = default;
};

// The sizes the coded items of a meta box's primary picture declare: each tile of a
// picture derived from others (a grid), or the picture itself, and likewise each of
// its auxiliary pictures (an alpha plane): the sizes their codec must deliver them at,
// each once. None when a box that says so cannot be read, or an item declares no size.
std::optional<std::vector<DeclaredSize>> CodedItemSizes(QByteArrayView meta);

// A tile of a picture that other items make up (a grid), and where in the meta box the
// byte of its information box's flags sits that says whether it is hidden.
struct TileItem {
  std::uint32_t item = 0;
  qsizetype hiddenFlagAt = 0;
  bool operator==(const TileItem&) const = default;
};

// The tiles of a meta box's primary picture, each once; none for a picture coded whole.
// None when a box that says so cannot be read, or a tile has no information box.
std::optional<std::vector<TileItem>> PrimaryTiles(QByteArrayView meta);

}  // namespace vistrama
