#include "platform/pictures/heif/bmff_boxes.h"

#include <QtEndian>
#include <algorithm>
#include <cstddef>
#include <utility>

namespace vistrama {
namespace {

constexpr qsizetype kHeaderBytes = 8;
constexpr qsizetype kFullBoxBytes = 4;

std::uint32_t Big32(QByteArrayView bytes, qsizetype at) {
  return qFromBigEndian<std::uint32_t>(bytes.data() + at);
}

struct Box {
  std::string_view type;
  QByteArrayView body;
};

// The box at `at`, or none when its header or its size runs past the end. A size of 0
// reaches to the end; a size of 1 is followed by a 64-bit size.
std::optional<Box> BoxAt(QByteArrayView bytes, qsizetype at) {
  if (bytes.size() - at < kHeaderBytes) return std::nullopt;
  std::uint64_t size = Big32(bytes, at);
  qsizetype header = kHeaderBytes;
  if (size == 1) {
    if (bytes.size() - at < kHeaderBytes + 8) return std::nullopt;
    size = qFromBigEndian<std::uint64_t>(bytes.data() + at + kHeaderBytes);
    header += 8;
  } else if (size == 0) {
    size = static_cast<std::uint64_t>(bytes.size() - at);
  }
  if (size < static_cast<std::uint64_t>(header) ||
      size > static_cast<std::uint64_t>(bytes.size() - at)) {
    return std::nullopt;
  }
  return Box{std::string_view(bytes.data() + at + 4, 4),
             bytes.sliced(at + header, static_cast<qsizetype>(size) - header)};
}

std::optional<Box> ChildOfType(QByteArrayView parent, std::string_view type) {
  qsizetype at = 0;
  while (const std::optional<Box> box = BoxAt(parent, at)) {
    if (box->type == type) return box;
    at = static_cast<qsizetype>(box->body.data() - parent.data()) + box->body.size();
  }
  return std::nullopt;
}

// Reads the big-endian numbers of a box's body in turn; once one runs past the end,
// every read gives 0 and Good() says so.
class BodyReader {
 public:
  explicit BodyReader(QByteArrayView body) : body_(body) {}

  std::uint32_t Read(int bytes) {
    if (!good_ || body_.size() - at_ < bytes) {
      good_ = false;
      return 0;
    }
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
      value = value << 8 | static_cast<std::uint8_t>(body_[at_ + i]);
    }
    at_ += bytes;
    return value;
  }
  bool Good() const { return good_; }

 private:
  QByteArrayView body_;
  qsizetype at_ = 0;
  bool good_ = true;
};

// What the items' boxes may list, each kind: a grid's tiles, their references and their
// properties come to a few hundred, while a file of empty boxes could list millions and
// have them kept here.
constexpr std::size_t kMostEntries = std::size_t{1} << 12;

// The boxes inside `parent`, in turn, as far as they add up; none when there are more than
// the most entries.
std::optional<std::vector<Box>> Children(QByteArrayView parent) {
  std::vector<Box> boxes;
  qsizetype at = 0;
  while (const std::optional<Box> box = BoxAt(parent, at)) {
    if (boxes.size() == kMostEntries) return std::nullopt;
    boxes.push_back(*box);
    at = static_cast<qsizetype>(box->body.data() - parent.data()) + box->body.size();
  }
  return boxes;
}

// The version of a full box, and its body past the version and flags.
std::optional<std::pair<int, QByteArrayView>> FullBody(QByteArrayView body) {
  if (body.size() < kFullBoxBytes) return std::nullopt;
  return std::pair(static_cast<int>(static_cast<std::uint8_t>(body[0])),
                   body.sliced(kFullBoxBytes));
}

struct Reference {
  std::string_view type;
  std::uint32_t from = 0;
  std::uint32_t to = 0;
};

struct Items {
  std::uint32_t primary = 0;
  std::vector<Reference> references;
  // Each item's properties, as positions (from 1) in the property container.
  std::vector<std::pair<std::uint32_t, std::vector<std::uint32_t>>> associations;
  std::vector<Box> properties;
  // Each item's information box: where in the meta box the byte of its flags that holds
  // the hidden flag sits.
  std::vector<std::pair<std::uint32_t, qsizetype>> hiddenFlags;
};

bool ReadPrimary(QByteArrayView body, Items& items) {
  const auto full = FullBody(body);
  if (!full) return false;
  BodyReader reader(full->second);
  items.primary = reader.Read(full->first == 0 ? 2 : 4);
  return reader.Good();
}

bool ReadReferences(QByteArrayView body, Items& items) {
  const auto full = FullBody(body);
  if (!full) return false;
  const int idBytes = full->first == 0 ? 2 : 4;
  const std::optional<std::vector<Box>> boxes = Children(full->second);
  if (!boxes) return false;
  for (const Box& box : *boxes) {
    BodyReader reader(box.body);
    const std::uint32_t from = reader.Read(idBytes);
    const std::uint32_t count = reader.Read(2);
    for (std::uint32_t i = 0; i < count && reader.Good(); ++i) {
      const std::uint32_t to = reader.Read(idBytes);
      if (items.references.size() == kMostEntries) return false;
      if (reader.Good()) items.references.push_back({box.type, from, to});
    }
    if (!reader.Good()) return false;
  }
  return true;
}

bool ReadAssociations(QByteArrayView body, Items& items) {
  if (body.size() < kFullBoxBytes) return false;
  const bool wideIndex = (static_cast<std::uint8_t>(body[3]) & 1) != 0;
  const auto full = FullBody(body);
  BodyReader reader(full->second);
  const std::uint32_t entries = reader.Read(4);
  if (entries > kMostEntries - items.associations.size()) return false;
  for (std::uint32_t entry = 0; entry < entries && reader.Good(); ++entry) {
    const std::uint32_t item = reader.Read(full->first < 1 ? 2 : 4);
    const std::uint32_t count = reader.Read(1);
    std::vector<std::uint32_t> indices;
    for (std::uint32_t i = 0; i < count && reader.Good(); ++i) {
      indices.push_back(wideIndex ? reader.Read(2) & 0x7FFF : reader.Read(1) & 0x7F);
    }
    items.associations.emplace_back(item, std::move(indices));
  }
  return reader.Good();
}

bool ReadInformation(QByteArrayView meta, QByteArrayView body, Items& items) {
  const auto full = FullBody(body);
  if (!full) return false;
  const qsizetype countBytes = full->first == 0 ? 2 : 4;
  if (full->second.size() < countBytes) return false;
  const std::optional<std::vector<Box>> infos = Children(full->second.sliced(countBytes));
  if (!infos) return false;
  for (const Box& info : *infos) {
    if (info.type != "infe") continue;
    const auto entry = FullBody(info.body);
    if (!entry) return false;
    BodyReader reader(entry->second);
    const std::uint32_t item = reader.Read(entry->first >= 3 ? 4 : 2);
    if (!reader.Good()) return false;
    items.hiddenFlags.emplace_back(item, info.body.data() + 3 - meta.data());
  }
  return true;
}

std::optional<Items> ReadItems(QByteArrayView meta) {
  const auto full = FullBody(meta);
  if (!full) return std::nullopt;
  Items items;
  bool primary = false;
  const std::optional<std::vector<Box>> boxes = Children(full->second);
  if (!boxes) return std::nullopt;
  for (const Box& box : *boxes) {
    if (box.type == "pitm") {
      if (!ReadPrimary(box.body, items)) return std::nullopt;
      primary = true;
    } else if (box.type == "iref") {
      if (!ReadReferences(box.body, items)) return std::nullopt;
    } else if (box.type == "iinf") {
      if (!ReadInformation(meta, box.body, items)) return std::nullopt;
    } else if (box.type == "iprp") {
      const std::optional<std::vector<Box>> parts = Children(box.body);
      if (!parts) return std::nullopt;
      for (const Box& part : *parts) {
        if (part.type == "ipco") {
          std::optional<std::vector<Box>> properties = Children(part.body);
          if (!properties) return std::nullopt;
          items.properties = std::move(*properties);
        } else if (part.type == "ipma" && !ReadAssociations(part.body, items)) {
          return std::nullopt;
        }
      }
    }
  }
  if (!primary) return std::nullopt;
  return items;
}

std::vector<std::uint32_t> ReferencedFrom(const Items& items, std::uint32_t from,
                                          std::string_view type) {
  std::vector<std::uint32_t> to;
  for (const Reference& reference : items.references) {
    if (reference.type == type && reference.from == from) to.push_back(reference.to);
  }
  return to;
}

std::optional<DeclaredSize> SizeOf(const Items& items, std::uint32_t item) {
  for (const auto& [associated, indices] : items.associations) {
    if (associated != item) continue;
    for (const std::uint32_t index : indices) {
      if (index == 0 || index > items.properties.size()) continue;
      const Box& property = items.properties[index - 1];
      if (property.type != "ispe") continue;
      const auto full = FullBody(property.body);
      if (!full) return std::nullopt;
      BodyReader reader(full->second);
      const DeclaredSize size{reader.Read(4), reader.Read(4)};
      if (!reader.Good()) return std::nullopt;
      return size;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<QByteArrayView> TopLevelBox(QByteArrayView file, std::string_view type) {
  const std::optional<Box> box = ChildOfType(file, type);
  if (!box) return std::nullopt;
  return box->body;
}

std::optional<std::uint32_t> ItemCount(QByteArrayView meta) {
  if (meta.size() < kFullBoxBytes) return std::nullopt;
  const std::optional<Box> info = ChildOfType(meta.sliced(kFullBoxBytes), "iinf");
  if (!info || info->body.size() < kFullBoxBytes + 2) return std::nullopt;
  const bool version0 = info->body[0] == 0;
  if (version0) return qFromBigEndian<std::uint16_t>(info->body.data() + kFullBoxBytes);
  if (info->body.size() < kFullBoxBytes + 4) return std::nullopt;
  return Big32(info->body, kFullBoxBytes);
}

std::optional<std::vector<DeclaredSize>> CodedItemSizes(QByteArrayView meta) {
  const std::optional<Items> items = ReadItems(meta);
  if (!items) return std::nullopt;
  // The primary picture and the auxiliary pictures that refer to it.
  std::vector<std::uint32_t> pictures{items->primary};
  for (const Reference& reference : items->references) {
    if (reference.type == "auxl" && reference.to == items->primary) {
      pictures.push_back(reference.from);
    }
  }
  std::vector<DeclaredSize> sizes;
  for (const std::uint32_t picture : pictures) {
    std::vector<std::uint32_t> coded = ReferencedFrom(*items, picture, "dimg");
    if (coded.empty()) coded.push_back(picture);
    for (const std::uint32_t item : coded) {
      const std::optional<DeclaredSize> size = SizeOf(*items, item);
      if (!size) return std::nullopt;
      if (std::find(sizes.begin(), sizes.end(), *size) == sizes.end()) sizes.push_back(*size);
    }
  }
  return sizes;
}

std::optional<std::vector<TileItem>> PrimaryTiles(QByteArrayView meta) {
  const std::optional<Items> items = ReadItems(meta);
  if (!items) return std::nullopt;
  std::vector<TileItem> tiles;
  for (const std::uint32_t item : ReferencedFrom(*items, items->primary, "dimg")) {
    const auto sameItem = [item](const auto& entry) { return entry.first == item; };
    if (std::any_of(tiles.begin(), tiles.end(),
                    [item](const TileItem& tile) { return tile.item == item; })) {
      continue;
    }
    const auto info = std::find_if(items->hiddenFlags.begin(), items->hiddenFlags.end(), sameItem);
    if (info == items->hiddenFlags.end()) return std::nullopt;
    tiles.push_back({item, info->second});
  }
  return tiles;
}

}  // namespace vistrama
