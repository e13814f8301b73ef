#include "platform/pictures/heif/bmff_boxes.h"

#include <QtEndian>
#include <algorithm>
#include <cstddef>
#include <unordered_map>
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

  std::uint32_t Read(int bytes) { return static_cast<std::uint32_t>(Read64(bytes)); }
  std::uint64_t Read64(int bytes) {
    if (!good_ || body_.size() - at_ < bytes) {
      good_ = false;
      return 0;
    }
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) {
      value = value << 8 | static_cast<std::uint8_t>(body_[at_ + i]);
    }
    at_ += bytes;
    return value;
  }
  // The four letters at the reading place.
  std::string_view FourLetters() {
    if (!good_ || body_.size() - at_ < 4) {
      good_ = false;
      return {};
    }
    at_ += 4;
    return {body_.data() + at_ - 4, 4};
  }
  bool Good() const { return good_; }

 private:
  QByteArrayView body_;
  qsizetype at_ = 0;
  bool good_ = true;
};

constexpr std::size_t kMostEntries = kMostItemEntries;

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

// Items by number as the boxes name them, each made once, the first time any box names it.
class ItemTable {
 public:
  explicit ItemTable(HeifItems& items) : items_(items) {}

  // The item numbered `id`, made when new; none past the most entries.
  HeifItem* Of(std::uint32_t id) {
    const auto found = places_.find(id);
    if (found != places_.end()) return &items_.items[found->second];
    if (items_.items.size() == kMostEntries) return nullptr;
    places_.emplace(id, items_.items.size());
    HeifItem item;
    item.id = id;
    items_.items.push_back(std::move(item));
    return &items_.items.back();
  }

 private:
  HeifItems& items_;
  std::unordered_map<std::uint32_t, std::size_t> places_;
};

bool ReadPrimary(QByteArrayView body, HeifItems& items) {
  const auto full = FullBody(body);
  if (!full) return false;
  BodyReader reader(full->second);
  items.primary = reader.Read(full->first == 0 ? 2 : 4);
  return reader.Good();
}

bool ReadReferences(QByteArrayView body, HeifItems& items) {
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

bool ReadAssociations(QByteArrayView body, ItemTable& table, std::size_t& entriesSoFar) {
  if (body.size() < kFullBoxBytes) return false;
  const bool wideIndex = (static_cast<std::uint8_t>(body[3]) & 1) != 0;
  const auto full = FullBody(body);
  BodyReader reader(full->second);
  const std::uint32_t entries = reader.Read(4);
  if (entries > kMostEntries - entriesSoFar) return false;
  entriesSoFar += entries;
  for (std::uint32_t entry = 0; entry < entries && reader.Good(); ++entry) {
    const std::uint32_t id = reader.Read(full->first < 1 ? 2 : 4);
    const std::uint32_t count = reader.Read(1);
    std::vector<std::uint32_t> places;
    for (std::uint32_t i = 0; i < count && reader.Good(); ++i) {
      const std::uint32_t place = wideIndex ? reader.Read(2) & 0x7FFF : reader.Read(1) & 0x7F;
      // Place 0 is no property; the places are checked against the container at the end.
      if (place != 0) places.push_back(place - 1);
    }
    if (!reader.Good()) break;
    HeifItem* item = table.Of(id);
    if (item == nullptr) return false;
    item->properties.insert(item->properties.end(), places.begin(), places.end());
  }
  return reader.Good();
}

bool ReadInformation(QByteArrayView meta, QByteArrayView body, ItemTable& table) {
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
    const std::uint32_t id = reader.Read(entry->first >= 3 ? 4 : 2);
    if (!reader.Good()) return false;
    std::string_view type;
    if (entry->first >= 2) {
      reader.Read(2);  // protection index
      type = reader.FourLetters();
      if (!reader.Good()) return false;
    }
    HeifItem* item = table.Of(id);
    if (item == nullptr) return false;
    item->type = type;
    item->hiddenFlagAt = info.body.data() + 3 - meta.data();
    item->hidden = (static_cast<std::uint8_t>(info.body[3]) & 1) != 0;
  }
  return true;
}

// A location box of version 0, 1 or 2: each item's construction method, base offset and
// extents, each field of the width its header says (0, 4 or 8 bytes).
bool ReadLocations(QByteArrayView body, ItemTable& table) {
  const auto full = FullBody(body);
  if (!full) return false;
  const int version = full->first;
  if (version > 2) return false;
  BodyReader reader(full->second);
  const std::uint32_t sizes = reader.Read(2);
  const int offsetBytes = static_cast<int>(sizes >> 12);
  const int lengthBytes = static_cast<int>((sizes >> 8) & 15);
  const int baseBytes = static_cast<int>((sizes >> 4) & 15);
  const int indexBytes = version == 0 ? 0 : static_cast<int>(sizes & 15);
  const auto valid = [](int bytes) { return bytes == 0 || bytes == 4 || bytes == 8; };
  if (!valid(offsetBytes) || !valid(lengthBytes) || !valid(baseBytes) || !valid(indexBytes)) {
    return false;
  }
  const std::uint32_t count = reader.Read(version < 2 ? 2 : 4);
  if (count > kMostEntries) return false;
  std::size_t extentsSoFar = 0;
  for (std::uint32_t i = 0; i < count && reader.Good(); ++i) {
    const std::uint32_t id = reader.Read(version < 2 ? 2 : 4);
    const int construction = version == 0 ? 0 : static_cast<int>(reader.Read(2) & 15);
    reader.Read(2);  // data reference: libheif reads every item from the file itself
    const std::uint64_t base = reader.Read64(baseBytes);
    const std::uint32_t extentCount = reader.Read(2);
    if (extentCount > kMostEntries - extentsSoFar) return false;
    extentsSoFar += extentCount;
    std::vector<ItemExtent> extents;
    for (std::uint32_t e = 0; e < extentCount && reader.Good(); ++e) {
      reader.Read64(indexBytes);
      const std::uint64_t offset = reader.Read64(offsetBytes);
      const std::uint64_t length = reader.Read64(lengthBytes);
      // Past 2^62 no file reaches; the sum cannot wrap.
      if (offset >> 62 != 0 || base >> 62 != 0 || length >> 62 != 0) return false;
      extents.push_back({base + offset, length});
    }
    if (!reader.Good()) return false;
    HeifItem* item = table.Of(id);
    if (item == nullptr) return false;
    item->located = true;
    item->construction = construction;
    item->extents = std::move(extents);
  }
  return reader.Good();
}

std::optional<HeifItems> ReadItems(QByteArrayView meta) {
  const auto full = FullBody(meta);
  if (!full) return std::nullopt;
  HeifItems items;
  ItemTable table(items);
  bool primary = false;
  std::size_t associations = 0;
  const std::optional<std::vector<Box>> boxes = Children(full->second);
  if (!boxes) return std::nullopt;
  for (const Box& box : *boxes) {
    if (box.type == "pitm") {
      if (!ReadPrimary(box.body, items)) return std::nullopt;
      primary = true;
    } else if (box.type == "iref") {
      if (!ReadReferences(box.body, items)) return std::nullopt;
    } else if (box.type == "iinf") {
      if (!ReadInformation(meta, box.body, table)) return std::nullopt;
    } else if (box.type == "iloc") {
      if (!ReadLocations(box.body, table)) return std::nullopt;
    } else if (box.type == "idat") {
      if (!items.itemData) items.itemData = box.body;
    } else if (box.type == "iprp") {
      const std::optional<std::vector<Box>> parts = Children(box.body);
      if (!parts) return std::nullopt;
      for (const Box& part : *parts) {
        if (part.type == "ipco") {
          std::optional<std::vector<Box>> properties = Children(part.body);
          if (!properties) return std::nullopt;
          items.properties.clear();
          for (const Box& property : *properties) {
            items.properties.push_back({property.type, property.body});
          }
        } else if (part.type == "ipma" && !ReadAssociations(part.body, table, associations)) {
          return std::nullopt;
        }
      }
    }
  }
  if (!primary) return std::nullopt;
  // A place past the container is no property.
  for (HeifItem& item : items.items) {
    std::erase_if(item.properties,
                  [&items](std::uint32_t place) { return place >= items.properties.size(); });
  }
  return items;
}

std::optional<DeclaredSize> SizeOf(const HeifItems& items, std::uint32_t id) {
  const HeifItem* item = items.Item(id);
  if (item == nullptr) return std::nullopt;
  const std::optional<ItemProperty> property = items.Property(*item, "ispe");
  if (!property) return std::nullopt;
  const auto full = FullBody(property->body);
  if (!full) return std::nullopt;
  BodyReader reader(full->second);
  const DeclaredSize size{reader.Read(4), reader.Read(4)};
  if (!reader.Good()) return std::nullopt;
  return size;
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
  const std::optional<HeifItems> items = ReadItems(meta);
  if (!items) return std::nullopt;
  // The primary picture and the auxiliary pictures that refer to it.
  std::vector<std::uint32_t> pictures{items->primary};
  for (const std::uint32_t auxiliary : items->ReferringTo(items->primary, "auxl")) {
    pictures.push_back(auxiliary);
  }
  std::vector<DeclaredSize> sizes;
  for (const std::uint32_t picture : pictures) {
    std::vector<std::uint32_t> coded = items->ReferencedFrom(picture, "dimg");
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
  const std::optional<HeifItems> items = ReadItems(meta);
  if (!items) return std::nullopt;
  std::vector<TileItem> tiles;
  for (const std::uint32_t id : items->ReferencedFrom(items->primary, "dimg")) {
    if (std::any_of(tiles.begin(), tiles.end(),
                    [id](const TileItem& tile) { return tile.item == id; })) {
      continue;
    }
    const HeifItem* item = items->Item(id);
    if (item == nullptr || item->hiddenFlagAt < 0) return std::nullopt;
    tiles.push_back({id, item->hiddenFlagAt});
  }
  return tiles;
}

const HeifItem* HeifItems::Item(std::uint32_t id) const {
  const auto found = std::find_if(items.begin(), items.end(),
                                  [id](const HeifItem& item) { return item.id == id; });
  return found == items.end() ? nullptr : &*found;
}

std::vector<std::uint32_t> HeifItems::ReferencedFrom(std::uint32_t from,
                                                     std::string_view type) const {
  std::vector<std::uint32_t> to;
  for (const ItemReference& reference : references) {
    if (reference.type == type && reference.from == from) to.push_back(reference.to);
  }
  return to;
}

std::vector<std::uint32_t> HeifItems::ReferringTo(std::uint32_t to, std::string_view type) const {
  std::vector<std::uint32_t> from;
  for (const ItemReference& reference : references) {
    if (reference.type == type && reference.to == to) from.push_back(reference.from);
  }
  return from;
}

std::optional<ItemProperty> HeifItems::Property(const HeifItem& item, std::string_view type) const {
  for (const std::uint32_t place : item.properties) {
    if (properties[place].type == type) return properties[place];
  }
  return std::nullopt;
}

std::optional<HeifItems> ReadHeifItems(QByteArrayView meta) {
  return ReadItems(meta);
}

std::optional<QByteArray> ItemBytes(const HeifItems& items, const HeifItem& item,
                                    const QByteArray& file, std::uint64_t mostBytes) {
  if (!item.located || (item.construction != 0 && item.construction != 1)) return std::nullopt;
  QByteArrayView source = file;
  if (item.construction == 1) {
    if (!items.itemData) return std::nullopt;
    source = *items.itemData;
  }
  const auto size = static_cast<std::uint64_t>(source.size());
  std::uint64_t total = 0;
  for (const ItemExtent& extent : item.extents) {
    if (extent.offset > size || extent.length > size - extent.offset) return std::nullopt;
    total += extent.length;
    if (total > mostBytes) return std::nullopt;
  }
  if (item.extents.size() == 1 && item.construction == 0) {
    return QByteArray::fromRawData(file.constData() + item.extents[0].offset,
                                   static_cast<qsizetype>(item.extents[0].length));
  }
  QByteArray bytes;
  bytes.reserve(static_cast<qsizetype>(total));
  for (const ItemExtent& extent : item.extents) {
    bytes.append(source.sliced(static_cast<qsizetype>(extent.offset),
                               static_cast<qsizetype>(extent.length)));
  }
  return bytes;
}

}  // namespace vistrama
