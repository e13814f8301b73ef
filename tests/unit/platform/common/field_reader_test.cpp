#include "platform/common/field_reader.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "doubles/failure_matchers.h"
#include "doubles/memory_byte_source.h"

namespace vistrama {
namespace {

using testing::FailureNumberOf;
using testing::MemoryByteSource;
using testing::NumberOf;
using Fields = std::vector<std::string>;

// 索引檔 ("index file") in Big5 and in UTF-8.
const std::string kIndexFileBig5 = "\xAF\xC1\xA4\xDE\xC0\xC9";
const std::string kIndexFileUtf8 = "\xE7\xB4\xA2\xE5\xBC\x95\xE6\xAA\x94";
const std::string kReplacement = "\xEF\xBF\xBD";

// The UTF-16 bytes of `text` in the given order, after its byte-order mark.
std::string Utf16(const std::u16string& text, bool bigEndian) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

FieldReader ReaderOf(const std::string& bytes, std::size_t piece = FieldReader::kChunkSize) {
  return FieldReader(std::make_unique<MemoryByteSource>(bytes, piece));
}

// Every field up to the end of the file, then checks that one more read fails.
Fields ReadAll(const std::string& bytes, std::size_t piece) {
  FieldReader reader = ReaderOf(bytes, piece);
  Fields fields;
  while (!reader.AtEndOfFile()) fields.push_back(reader.ReadField());
  EXPECT_EQ(FailureNumberOf([&] { reader.ReadField(); }),
            NumberOf(FailureNumber::InputPastEndOfFile));
  return fields;
}

struct ReaderCase {
  const char* name;
  std::string bytes;
  Fields fields;
};

void PrintTo(const ReaderCase& c, std::ostream* os) {
  *os << c.name;
}

const ReaderCase kCases[] = {
    {"header line",
     "True,5,True,2,\r\n\\Photos\\Garden,Summer\r\n",
     {"True", "5", "True", "2", "", "\\Photos\\Garden", "Summer"}},
    {"quoted comma", "\"Roses, in June\",x\r\n", {"Roses, in June", "x"}},
    {"empty fields", "a,,b\r\n", {"a", "", "b"}},
    {"comma before line end", "a,\r\nb,", {"a", "", "b", ""}},
    {"comma before end of file", "a,", {"a", ""}},
    {"lone LF", "a,b\nc,d\n", {"a", "b", "c", "d"}},
    {"lone CR", "a,b\rc,d\r", {"a", "b", "c", "d"}},
    {"no final line end", "a,b", {"a", "b"}},
    {"Ctrl-Z ends the file",
     "a,b\r\n\x1A"
     "c,d\r\n",
     {"a", "b"}},
    {"Ctrl-Z inside a field",
     "ab\x1A"
     "cd,e",
     {"ab"}},
    {"trailing blank lines", "a,b\r\n\r\n  \r\n\t\r\n", {"a", "b"}},
    {"blank lines between records", "a,b\r\n\r\n\n\r  \r\nc,d", {"a", "b", "c", "d"}},
    {"record on two lines", "a\r\nb\r\n", {"a", "b"}},
    {"two records on a line", "a,b,c,d\r\n", {"a", "b", "c", "d"}},
    {"text after closing quote", "\"a\" xyz,b\r\n\"c\"d", {"a", "b", "c"}},
    {"quoted line ends", "\"a\r\nb\",c", {"a\r\nb", "c"}},
    {"blanks trimmed", "  a b  ,\tc\t\r\n , \r\n", {"a b", "c", "", ""}},
    {"quoted blanks kept", " \" a \" ,b", {" a ", "b"}},
    {"quote inside unquoted field", "a\"b,c", {"a\"b", "c"}},
    {"empty quoted field", "\"\",b", {"", "b"}},
    {"unterminated quote", "a,\"b,c\r\nd", {"a", "b,c\r\nd"}},
    {"NUL bytes", std::string("a\0b,\0\r\n", 7), {std::string("a\0b", 3), std::string(1, '\0')}},
    {"empty file", "", {}},
    {"only blank lines", "\r\n \r\n\t", {}},
    {"UTF-8 BOM skipped",
     "\xEF\xBB\xBF"
     "a,b",
     {"a", "b"}},
    {"UTF-8 caption", "x.jpg," + kIndexFileUtf8 + "\r\n", {"x.jpg", kIndexFileUtf8}},
    {"Big5 caption", "x.jpg," + kIndexFileBig5 + "\r\n", {"x.jpg", kIndexFileUtf8}},
    {"Big5 backslash trail byte", "\\Photos,\xA5\x5C", {"\\Photos", "\xE5\x8A\x9F"}},
    // One byte that is no UTF-8 makes the whole file Big5: the UTF-8 of 索 turns into the
    // Big5 character E7 B4 and a lead byte A2 that the comma cuts off.
    {"UTF-8 text in a Big5 file is Big5",
     "\xE7\xB4\xA2,\xAF\xC1",
     {"\xE8\x9D\x9D" + kReplacement, "\xE7\xB4\xA2"}},
    // 禮 in Big5 (C2 A7) is also the UTF-8 of "§", and the file reads as UTF-8; a word
    // of Big5 that is no UTF-8 (相片) in a folder record's note makes it read as Big5.
    {"Big5 that is valid UTF-8 reads as UTF-8",
     "\\P,\r\nx.jpg,\xC2\xA7",
     {"\\P", "", "x.jpg", "\xC2\xA7"}},
    {"a Big5 note settles the file as Big5",
     "\\P,\xAC\xDB\xA4\xF9\r\nx.jpg,\xC2\xA7",
     {"\\P", "\xE7\x9B\xB8\xE7\x89\x87", "x.jpg", "\xE7\xA6\xAE"}},
    {"Big5 lead byte before a comma", "\xAF,b", {kReplacement, "b"}},
    {"Big5 lead byte cut off by Ctrl-Z", "a\xAF\x1A", {"a" + kReplacement}},
    {"invalid UTF-8 before Ctrl-Z only", "a\x1A\xFF", {"a"}},
    // Windows Notepad saves "Unicode" as UTF-16 with a byte-order mark.
    {"UTF-16 LE",
     Utf16(u"True,5,True,2,\r\n\\Photos,\u7D22\u5F15\u6A94\r\n\"a, b\",c\r\n", false),
     {"True", "5", "True", "2", "", "\\Photos", kIndexFileUtf8, "a, b", "c"}},
    {"UTF-16 BE",
     Utf16(u"True,5,True,2,\r\n\\Photos,\u7D22\u5F15\u6A94\r\n\"a, b\",c\r\n", true),
     {"True", "5", "True", "2", "", "\\Photos", kIndexFileUtf8, "a, b", "c"}},
    {"UTF-16 surrogate pair", Utf16(u"\U0001F339,x", false), {"\xF0\x9F\x8C\xB9", "x"}},
    {"UTF-16 Ctrl-Z ends the file",
     Utf16(u"a,b\r\n\x1A"
           u"c,d",
           false),
     {"a", "b"}},
    // \u4E1A holds a 0x1A byte, and \u2C00 a comma's byte, in both orders.
    {"UTF-16 characters holding delimiter bytes",
     Utf16(u"\u4E1A\u2C00,\u0D2C", true),
     {"\xE4\xB8\x9A\xE2\xB0\x80", "\xE0\xB4\xAC"}},
    {"UTF-16 lone surrogates",
     Utf16(u"\xD800,\xDC00\xD83C", false),
     {kReplacement, kReplacement + kReplacement}},
    {"UTF-16 odd byte at the end", Utf16(u"a,b", false) + "c", {"a", "b" + kReplacement}},
    {"UTF-16 mark alone", Utf16(u"", true), {}},
};

class FieldReaderCases : public ::testing::TestWithParam<ReaderCase> {};

// Each case is read in pieces of several sizes, so that chunk boundaries fall inside
// fields, between CR and LF, inside a BOM and between the bytes of a Big5 character.
TEST_P(FieldReaderCases, ReadsTheFields) {
  for (const std::size_t piece :
       {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, FieldReader::kChunkSize}) {
    EXPECT_EQ(ReadAll(GetParam().bytes, piece), GetParam().fields) << "pieces of " << piece;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, FieldReaderCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

TEST(FieldReader, ReadsAFieldLongerThanAChunk) {
  const std::string longField(3 * FieldReader::kChunkSize + 7, 'x');
  EXPECT_EQ(ReadAll(longField + ",\"" + longField + "\"\r\nend", FieldReader::kChunkSize),
            (Fields{longField, longField, "end"}));
}

TEST(FieldReader, JoinsABig5CharacterAcrossAChunkBoundary) {
  const std::string head(FieldReader::kChunkSize - 1, 'a');
  EXPECT_EQ(ReadAll(head + kIndexFileBig5 + ",b", FieldReader::kChunkSize),
            (Fields{head + kIndexFileUtf8, "b"}));
}

TEST(FieldReader, AtEndOfFileDoesNotConsumeAField) {
  FieldReader reader = ReaderOf("  a,b\r\n\r\n");
  EXPECT_FALSE(reader.AtEndOfFile());
  EXPECT_FALSE(reader.AtEndOfFile());
  EXPECT_EQ(reader.ReadField(), "a");
  EXPECT_FALSE(reader.AtEndOfFile());
  EXPECT_EQ(reader.ReadField(), "b");
  EXPECT_TRUE(reader.AtEndOfFile());
}

}  // namespace
}  // namespace vistrama
