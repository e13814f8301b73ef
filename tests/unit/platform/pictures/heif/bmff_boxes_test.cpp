#include "platform/pictures/heif/bmff_boxes.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

}  // namespace
}  // namespace vistrama
