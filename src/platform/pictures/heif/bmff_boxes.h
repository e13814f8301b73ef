#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstddef>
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

// A property box of the meta box's property container: its type and body.
struct ItemProperty {
  std::string_view type;
  QByteArrayView body;
};

// A stretch of an item's bytes: from an offset in the file (construction method 0) or in
// the meta box's item data box (1), the item's base offset already added.
struct ItemExtent {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

// One item as the meta box describes it.
struct HeifItem {
  std::uint32_t id = 0;
  // Its four-letter type from its information box ("hvc1", "av01", "grid", "Exif"...);
  // empty for an entry of a version that gives none.
  std::string_view type;
  bool hidden = false;
  // Where in the meta box the byte of its information box's flags that holds the hidden
  // flag sits; -1 when no information box describes it.
  qsizetype hiddenFlagAt = -1;
  // Its properties as places in HeifItems::properties (from 0), in the order associated.
  std::vector<std::uint32_t> properties;
  // Where its bytes are: whether the location box lists it, and how.
  bool located = false;
  int construction = 0;
  std::vector<ItemExtent> extents;
};

// A reference of a type from one item to another, in the order the file lists them.
struct ItemReference {
  std::string_view type;
  std::uint32_t from = 0;
  std::uint32_t to = 0;
};

// What a meta box says of its items: enough to find a picture's coded items, their
// properties and their bytes without any library. Its views point into the meta box.
struct HeifItems {
  std::uint32_t primary = 0;
  std::vector<HeifItem> items;  // in the order the boxes first name them
  std::vector<ItemReference> references;
  std::vector<ItemProperty> properties;
  std::optional<QByteArrayView> itemData;  // the body of the item data box

  // The item with this number; none when no box names it.
  const HeifItem* Item(std::uint32_t id) const;
  // The items `from` refers to with references of `type`, in their order.
  std::vector<std::uint32_t> ReferencedFrom(std::uint32_t from, std::string_view type) const;
  // The items that refer to `to` with references of `type`.
  std::vector<std::uint32_t> ReferringTo(std::uint32_t to, std::string_view type) const;
  // The first property of `type` associated with `item`.
  std::optional<ItemProperty> Property(const HeifItem& item, std::string_view type) const;
};

// The most entries of a kind (items, references, associations, properties, extents) that
// the boxes may list: a grid's tiles, their references and their properties come to a few
// thousand at most, while a file of empty boxes could list millions and have them kept.
inline constexpr std::size_t kMostItemEntries = std::size_t{1} << 12;

// Reads the items of a meta box (its body, version and flags first): every item that an
// information, association or location box names. None when a box of the items cannot
// be read, lists more than kMostItemEntries of a kind, or there is no primary item.
std::optional<HeifItems> ReadHeifItems(QByteArrayView meta);

// The bytes of `item`, its extents one after the other: a view into `file` for an item of
// one extent there, a copy otherwise. None when it has no location or an extent lies
// outside the file or the item data box, or the data would be over `mostBytes`.
std::optional<QByteArray> ItemBytes(const HeifItems& items, const HeifItem& item,
                                    const QByteArray& file, std::uint64_t mostBytes);

}  // namespace vistrama
