#include "platform/pictures/heif/bmff_boxes.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/pictures/heif/heif_signature.h"

namespace vistrama {
namespace {

QByteArray Big(std::uint64_t value, int bytes) {
  QByteArray out;
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

// A box whose size counts its header and body.
QByteArray Box(const char* type, const QByteArray& body) {
  return Big(8 + static_cast<std::uint64_t>(body.size()), 4) + type + body;
}

// A box with the 64-bit size that a size of 1 announces.
QByteArray LargeBox(const char* type, const QByteArray& body) {
  return Big(1, 4) + type + Big(16 + static_cast<std::uint64_t>(body.size()), 8) + body;
}

// A box header that says what the row says, whatever follows.
QByteArray Header(std::uint32_t size, const char* type) {
  return Big(size, 4) + type;
}

std::string_view View(const QByteArray& bytes) {
  return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

QByteArray FileType(const char* major, const QByteArray& compatible) {
  return Box("ftyp", QByteArray(major) + Big(0, 4) + compatible);
}

TEST(BmffBrands, ReadsTheBrandsAsFarAsTheHeadHoldsThem) {
  QByteArray manyBrands;
  for (int i = 0; i < 2000; ++i) manyBrands += "mp41";
  const struct {
    const char* what;
    QByteArray head;
    bool heic;  // HasMajorBrand(View(head), "heic")
    bool any;   // HasAnyBrand(View(head), "avifheix")
  } cases[] = {
      {"major", FileType("heic", "mif1heic"), true, false},
      {"compatible", FileType("mif1", "mif1avif"), false, true},
      {"major among the brands", FileType("heix", ""), false, true},
      {"the last of many compatible", FileType("mp41", manyBrands + "avif"), false, true},
      {"none of them", FileType("mp41", manyBrands), false, false},
      {"the minor version is no brand", Box("ftyp", "mp41avifmp42"), false, false},
      {"a brand cut short by the box", Box("ftyp", QByteArray("mp41\0\0\0\0av", 10)) + "if", false,
       false},
      {"a brand cut short by the head", FileType("mp41", "mp42avif").left(22), false, false},
      {"the last brand whole", FileType("mp41", "mp42mif1avif"), false, true},
      {"a box larger than the head", (Header(4000, "ftyp") + "heic" + Big(0, 4) + "avif"), true,
       true},
      {"only the major brand", Header(12, "ftyp") + "heic", true, false},
      {"a major brand cut short", Header(12, "ftyp") + "hei", false, false},
      {"a size below the major brand", Header(11, "ftyp") + "heicavif", false, false},
      {"a size below the header", Header(4, "ftyp") + "heicavif", false, false},
      // A size of 1 puts a 64-bit size where the major brand would be.
      {"a 64-bit size", Header(1, "ftyp") + "heicavif" + "avif", false, false},
      {"not first", Box("free", "") + FileType("heic", "avif"), false, false},
      {"another type", Box("ftyq", QByteArray("heic\0\0\0\0avif", 12)), false, false},
      {"nothing", "", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HasMajorBrand(View(c.head), "heic"), c.heic) << c.what;
    EXPECT_EQ(HasAnyBrand(View(c.head), "avifheix"), c.any) << c.what;
  }
}

TEST(BmffBrands, ReadsNoFurtherThanTheHead) {
  const QByteArray file = FileType("mif1", "heicavif");
  for (qsizetype size = 0; size <= file.size(); ++size) {
    const QByteArray head = file.left(size);  // a copy of its own, for the sanitizer
    EXPECT_EQ(HasMajorBrand(View(head), "mif1"), size >= 12) << size;
    EXPECT_EQ(HasAnyBrand(View(head), "avif"), size >= 24) << size;
  }
}

TEST(BmffTopLevelBox, FindsTheBodyOnlyWhenTheBoxesAddUp) {
  const QByteArray meta = Box("meta", "body");
  const struct {
    const char* what;
    QByteArray file;
    std::optional<QByteArray> body;  // of the first top-level meta box
  } cases[] = {
      {"after another box", Box("ftyp", "heic") + meta + Box("mdat", "x"), "body"},
      {"the first of two", meta + Box("meta", "second"), "body"},
      {"an empty body", Box("ftyp", "") + Box("meta", ""), ""},
      {"a size of 0 reaches to the end", Box("ftyp", "") + Header(0, "meta") + "to the end",
       "to the end"},
      {"a size of 0 with no body", Box("ftyp", "") + Header(0, "meta"), ""},
      {"a size of 0 hides what follows", Header(0, "free") + meta, std::nullopt},
      {"a 64-bit size", Box("ftyp", "") + LargeBox("meta", "large") + Box("mdat", ""), "large"},
      {"a 64-bit size of only its header", LargeBox("meta", ""), ""},
      {"a 64-bit size of 2^63", Header(1, "meta") + Big(std::uint64_t{1} << 63, 8) + "body",
       std::nullopt},
      {"a 64-bit size of 2^64 - 1", Header(1, "meta") + Big(~std::uint64_t{0}, 8) + "body",
       std::nullopt},
      {"a 64-bit size below its header", Header(1, "meta") + Big(15, 8) + "body", std::nullopt},
      {"a 64-bit size of 8", Header(1, "meta") + Big(8, 8) + "body", std::nullopt},
      {"a 64-bit size cut short", Header(1, "meta") + Big(0, 4), std::nullopt},
      {"a 64-bit size past the end", Header(1, "meta") + Big(21, 8) + "body", std::nullopt},
      {"a 64-bit size to the end", Header(1, "meta") + Big(20, 8) + "body", "body"},
      {"a size of 7", Header(7, "meta") + "body", std::nullopt},
      {"a size of 2", Header(2, "meta") + "body", std::nullopt},
      {"a size one past the end", Header(13, "meta") + "body", std::nullopt},
      {"a size of 2^32 - 1", Header(0xFFFFFFFF, "meta") + "body", std::nullopt},
      {"after a box past the end", Header(100, "free") + meta, std::nullopt},
      {"after a box below its header", Header(4, "free") + meta, std::nullopt},
      {"a header cut short", Box("ftyp", "") + QByteArray("\0\0\0\x0Cmet", 7), std::nullopt},
      {"nested, not top-level", Box("moov", meta), std::nullopt},
      {"none", Box("ftyp", "") + Box("mdat", ""), std::nullopt},
      {"nothing", "", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<QByteArrayView> body = TopLevelBox(c.file, "meta");
    ASSERT_EQ(body.has_value(), c.body.has_value()) << c.what;
    if (body) {
      EXPECT_EQ(body->toByteArray(), *c.body) << c.what;
    }
  }
}

TEST(BmffTopLevelBox, WalksManyBoxes) {
  const QByteArray file = Box("free", "").repeated(100'000) + Box("meta", "end");
  const std::optional<QByteArrayView> body = TopLevelBox(file, "meta");
  ASSERT_TRUE(body.has_value());
  EXPECT_EQ(*body, "end");
}

TEST(BmffItemCount, ReadsTheCountOfEitherVersion) {
  const QByteArray flags = Big(0, 4);
  const QByteArray handler = Box("hdlr", QByteArray(24, 'h'));
  const struct {
    const char* what;
    QByteArray meta;  // the body of a meta box: its version and flags, then its boxes
    std::optional<std::uint32_t> count;
  } cases[] = {
      {"version 0", flags + handler + Box("iinf", Big(0, 4) + Big(513, 2)), 513},
      {"version 1", flags + handler + Box("iinf", Big(1, 1) + Big(0, 3) + Big(70000, 4)), 70000},
      {"the largest count", flags + Box("iinf", Big(1, 1) + Big(0, 3) + Big(0xFFFFFFFF, 4)),
       0xFFFFFFFFU},
      {"the first", flags + Box("iinf", Big(0, 4) + Big(1, 2)) + Box("iinf", Big(0, 4) + Big(9, 2)),
       1},
      {"version 0 cut short", flags + Box("iinf", Big(0, 4) + Big(1, 1)), std::nullopt},
      {"version 1 cut short", flags + Box("iinf", Big(1, 1) + Big(0, 3) + Big(1, 3)), std::nullopt},
      {"version 1 with a 16-bit count", flags + Box("iinf", Big(1, 1) + Big(0, 3) + Big(1, 2)),
       std::nullopt},
      {"no version", flags + Box("iinf", ""), std::nullopt},
      {"an iinf past the end", flags + Header(100, "iinf") + Big(0, 4) + Big(1, 2), std::nullopt},
      {"after a box past the end", flags + Header(100, "hdlr") + Box("iinf", Big(0, 6)),
       std::nullopt},
      {"inside another box", flags + Box("dinf", Box("iinf", Big(0, 4) + Big(1, 2))), std::nullopt},
      {"no iinf", flags + handler, std::nullopt},
      {"flags cut short", Big(0, 3), std::nullopt},
      {"nothing", "", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ItemCount(c.meta), c.count) << c.what;
}

// A box that begins with a version and flags.
QByteArray FullBox(const char* type, int version, std::uint32_t flags, const QByteArray& body) {
  return Box(type, Big(static_cast<std::uint64_t>(version), 1) + Big(flags, 3) + body);
}

QByteArray Ispe(std::uint32_t width, std::uint32_t height) {
  return FullBox("ispe", 0, 0, Big(width, 4) + Big(height, 4));
}

// References of one kind from an item to others, with 16-bit item numbers.
QByteArray Refers(const char* type, std::uint32_t from, std::initializer_list<std::uint32_t> to) {
  QByteArray body = Big(from, 2) + Big(to.size(), 2);
  for (const std::uint32_t item : to) body += Big(item, 2);
  return Box(type, body);
}

// Each item's properties, by their place from 1, with 16-bit items and 7-bit places.
QByteArray Associations(
    std::initializer_list<std::pair<std::uint32_t, std::initializer_list<int>>> items) {
  QByteArray body = Big(items.size(), 4);
  for (const auto& [item, places] : items) {
    body += Big(item, 2) + Big(places.size(), 1);
    for (const int place : places) body += Big(static_cast<std::uint64_t>(place) | 0x80, 1);
  }
  return FullBox("ipma", 0, 0, body);
}

// The body of a meta box whose primary item is `primary`, with these references and
// properties.
QByteArray Meta(std::uint32_t primary, const QByteArray& references, const QByteArray& properties,
                const QByteArray& associations) {
  return Big(0, 4) + Box("hdlr", QByteArray(24, 'h')) + FullBox("pitm", 0, 0, Big(primary, 2)) +
         (references.isEmpty() ? QByteArray() : FullBox("iref", 0, 0, references)) +
         Box("iprp", Box("ipco", properties) + associations);
}

TEST(BmffCodedItemSizes, ReadsThePrimaryPicturesCodedItems) {
  const QByteArray picture = Ispe(64, 48);
  const QByteArray grid = Ispe(256, 128);
  const QByteArray tile = Ispe(128, 128);
  QByteArray manyEmpty;
  for (int i = 0; i < 5000; ++i) manyEmpty += Box("free", "");
  const struct {
    const char* what;
    QByteArray meta;
    std::optional<std::vector<DeclaredSize>> sizes;
  } cases[] = {
      {"a picture", Meta(1, {}, picture, Associations({{1, {1}}})), {{{64, 48}}}},
      {"a grid's tiles, their size once",
       Meta(1, Refers("dimg", 1, {2, 3}), grid + tile,
            Associations({{1, {1}}, {2, {2}}, {3, {2}}})),
       {{{128, 128}}}},
      {"tiles of two sizes",
       Meta(1, Refers("dimg", 1, {2, 3}), grid + tile + picture,
            Associations({{1, {1}}, {2, {2}}, {3, {3}}})),
       {{{128, 128}, {64, 48}}}},
      {"an alpha plane of its own size",
       Meta(1, Refers("auxl", 2, {1}), picture + Ispe(32, 24), Associations({{1, {1}}, {2, {2}}})),
       {{{64, 48}, {32, 24}}}},
      {"the size among other properties",
       Meta(1, {}, Box("colr", "nclx") + picture, Associations({{1, {1, 2}}})),
       {{{64, 48}}}},
      {"wide items and places",
       Big(0, 4) + FullBox("pitm", 1, 0, Big(70000, 4)) +
           Box("iprp",
               Box("ipco", picture) +
                   FullBox("ipma", 1, 1, Big(1, 4) + Big(70000, 4) + Big(1, 1) + Big(1, 2))),
       {{{64, 48}}}},
      {"a tile without its size",
       Meta(1, Refers("dimg", 1, {2, 3}), grid + tile, Associations({{1, {1}}, {2, {2}}})),
       std::nullopt},
      {"a place past the properties", Meta(1, {}, picture, Associations({{1, {2}}})), std::nullopt},
      {"no primary item", Big(0, 4) + Box("iprp", Box("ipco", picture) + Associations({{1, {1}}})),
       std::nullopt},
      {"the size cut short",
       Meta(1, {}, FullBox("ispe", 0, 0, Big(64, 4)), Associations({{1, {1}}})), std::nullopt},
      {"associations cut short",
       Meta(1, {}, picture,
            FullBox("ipma", 0, 0, Big(1, 4) + Big(1, 2) + Big(2, 1) + Big(0x81, 1))),
       std::nullopt},
      {"more properties than any picture has",
       Meta(1, {}, picture + manyEmpty, Associations({{1, {1}}})), std::nullopt},
      {"more associations than any picture has",
       Meta(1, {}, picture, FullBox("ipma", 0, 0, Big(5000, 4) + QByteArray(5000 * 3, '\0'))),
       std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(CodedItemSizes(c.meta), c.sizes) << c.what;
}

// Information boxes of version 2 for items of one type, hidden.
QByteArray HiddenItems(std::initializer_list<std::uint32_t> items) {
  QByteArray infos;
  for (const std::uint32_t item : items) {
    infos += FullBox("infe", 2, 1, Big(item, 2) + Big(0, 2) + "av01");
  }
  return FullBox("iinf", 0, 0, Big(items.size(), 2) + infos);
}

TEST(BmffPrimaryTiles, FindsEachTilesHiddenFlag) {
  const QByteArray sizes = Ispe(256, 128) + Ispe(128, 128);
  const QByteArray associated = Associations({{1, {1}}, {2, {2}}, {3, {2}}});
  const struct {
    const char* what;
    QByteArray meta;
    std::optional<std::vector<std::uint32_t>> tiles;
  } cases[] = {
      {"a picture coded whole",
       Meta(1, {}, Ispe(64, 48), Associations({{1, {1}}})) + HiddenItems({1}),
       std::vector<std::uint32_t>{}},
      {"a grid", Meta(1, Refers("dimg", 1, {2, 3}), sizes, associated) + HiddenItems({1, 2, 3}),
       std::vector<std::uint32_t>{2, 3}},
      {"a tile laid twice",
       Meta(1, Refers("dimg", 1, {3, 2, 3}), sizes, associated) + HiddenItems({1, 2, 3}),
       std::vector<std::uint32_t>{3, 2}},
      {"a tile without its information",
       Meta(1, Refers("dimg", 1, {2, 3}), sizes, associated) + HiddenItems({1, 2}), std::nullopt},
      {"information cut short",
       Meta(1, Refers("dimg", 1, {2}), sizes, associated) +
           FullBox("iinf", 0, 0, Big(1, 2) + FullBox("infe", 2, 1, Big(2, 1))),
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<std::vector<TileItem>> tiles = PrimaryTiles(c.meta);
    ASSERT_EQ(tiles.has_value(), c.tiles.has_value());
    if (!tiles) continue;
    std::vector<std::uint32_t> items;
    for (const TileItem& tile : *tiles) {
      items.push_back(tile.item);
      // The flags' last byte, then the item of a version 2 information box.
      EXPECT_EQ(c.meta.at(tile.hiddenFlagAt), '\1');
      EXPECT_EQ(c.meta.mid(tile.hiddenFlagAt + 1, 2), Big(tile.item, 2));
    }
    EXPECT_EQ(items, *c.tiles);
  }
}

// A location box of version 1 whose fields are 4 bytes wide: each item with its
// construction method, base offset and extents.
// One item, with one extent or two (the second when its length is not 0).
struct Located {
  std::uint32_t item;
  int construction;
  std::uint32_t base;
  std::uint32_t offset;
  std::uint32_t length;
  std::uint32_t secondOffset = 0;
  std::uint32_t secondLength = 0;
};

QByteArray Locations(const Located& item) {
  const bool two = item.secondLength != 0;
  QByteArray body = Big(0x4440, 2) + Big(1, 2) + Big(item.item, 2) +
                    Big(static_cast<std::uint64_t>(item.construction), 2) + Big(0, 2) +
                    Big(item.base, 4) + Big(two ? 2 : 1, 2) + Big(item.offset, 4) +
                    Big(item.length, 4);
  if (two) body += Big(item.secondOffset, 4) + Big(item.secondLength, 4);
  return FullBox("iloc", 1, 0, body);
}

// An item's bytes come from the file or the item data box, its extents one after the
// other; an extent past either end, or bytes over the most asked for, give none.
TEST(BmffItemBytes, JoinsTheExtentsWithinTheirSource) {
  const QByteArray file = "0123456789abcdef";
  const QByteArray idat = Box("idat", "grid-data");
  const struct {
    const char* what;
    Located location;
    std::optional<QByteArray> bytes;
  } cases[] = {
      {"one extent in the file", {1, 0, 0, 2, 3}, "234"},
      {"a base offset", {1, 0, 10, 2, 3}, "cde"},
      {"two extents", {1, 0, 0, 8, 2, 0, 2}, "8901"},
      {"to the last byte", {1, 0, 0, 14, 2}, "ef"},
      {"one byte past the end", {1, 0, 0, 14, 3}, std::nullopt},
      {"an offset past the end", {1, 0, 0, 17, 0}, std::nullopt},
      {"a length that would wrap", {1, 0, 0, 4, 0xFFFFFFFF}, std::nullopt},
      {"over the most bytes", {1, 0, 0, 0, 16}, std::nullopt},
      {"in the item data box", {1, 1, 0, 5, 4}, "data"},
      {"past the item data box", {1, 1, 0, 5, 5}, std::nullopt},
      {"another construction", {1, 2, 0, 0, 1}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QByteArray meta = Big(0, 4) + FullBox("pitm", 0, 0, Big(1, 2)) + HiddenItems({1}) +
                            Locations(c.location) + idat;
    const std::optional<HeifItems> items = ReadHeifItems(meta);
    ASSERT_TRUE(items.has_value());
    const HeifItem* item = items->Item(1);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->type, "av01");
    EXPECT_TRUE(item->hidden);
    const std::optional<QByteArray> bytes = ItemBytes(*items, *item, file, 12);
    ASSERT_EQ(bytes.has_value(), c.bytes.has_value());
    if (bytes) {
      EXPECT_EQ(QByteArray(bytes->constData(), bytes->size()), *c.bytes);
    }
  }
}

TEST(BmffItems, RefusesLocationsItCannotRead) {
  const QByteArray start = Big(0, 4) + FullBox("pitm", 0, 0, Big(1, 2));
  const struct {
    const char* what;
    QByteArray iloc;
  } cases[] = {
      {"fields 3 bytes wide", FullBox("iloc", 1, 0, Big(0x3340, 2) + Big(0, 2))},
      {"version 3", FullBox("iloc", 3, 0, Big(0x4440, 2) + Big(0, 2))},
      {"an item cut short",
       FullBox("iloc", 1, 0, Big(0x4440, 2) + Big(1, 2) + Big(1, 2) + Big(0, 2))},
      {"more items than any picture has", FullBox("iloc", 1, 0, Big(0x4440, 2) + Big(5000, 2))},
  };
  for (const auto& c : cases) EXPECT_FALSE(ReadHeifItems(start + c.iloc).has_value()) << c.what;
}

}  // namespace
}  // namespace vistrama
