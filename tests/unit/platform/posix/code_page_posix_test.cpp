#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ansi_decoder.h"
#include "runtime/utf8_validator.h"

namespace vistrama {
namespace {

// 索引檔 ("index file") in Big5 and in UTF-8.
const std::string kIndexFileBig5 = "\xAF\xC1\xA4\xDE\xC0\xC9";
const std::string kIndexFileUtf8 = "\xE7\xB4\xA2\xE5\xBC\x95\xE6\xAA\x94";
const std::string kReplacement = "\xEF\xBF\xBD";

TEST(IsValidUtf8, AcceptsWellFormedUtf8Only) {
  const struct {
    std::string bytes;
    bool valid;
  } cases[] = {
      {"", true},
      {"abc", true},
      {"\xEF\xBB\xBF"
       "a",
       true},  // BOM
      {kIndexFileUtf8, true},
      {"\xF0\x9F\x98\x80", true},  // U+1F600
      {"\xF4\x8F\xBF\xBF", true},  // U+10FFFF
      {std::string("a\0b", 3), true},
      {"\xC0\x80", false},          // overlong NUL
      {"\xC1\xBF", false},          // overlong
      {"\xE0\x80\x80", false},      // overlong
      {"\xF0\x8F\xBF\xBF", false},  // overlong
      {"\xED\xA0\x80", false},      // surrogate U+D800
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xF5\x80\x80\x80", false},
      {"\xE4\xB8", false},  // cut off
      {"\x80", false},      // stray continuation byte
      {"\xFF", false},
      {kIndexFileBig5, false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
}

TEST(Utf8Validator, TakesCharactersSplitBetweenPieces) {
  Utf8Validator whole;
  for (const char byte : kIndexFileUtf8) EXPECT_TRUE(whole.Feed(std::string(1, byte)));
  EXPECT_TRUE(whole.Complete());

  Utf8Validator cutOff;
  EXPECT_TRUE(cutOff.Feed(kIndexFileUtf8.substr(0, 4)));
  EXPECT_FALSE(cutOff.Complete());
}

TEST(AnsiToUtf8, DecodesBig5) {
  const struct {
    std::string ansi;
    std::string utf8;
  } cases[] = {
      {"abc", "abc"},
      {kIndexFileBig5, kIndexFileUtf8},
      {"\xA5\x5C", "\xE5\x8A\x9F"},  // 功: its second byte is a backslash
      {"\xA3\xE1", "\xE2\x82\xAC"},  // the euro sign of CP950
      {"\xFF"
       "a",
       kReplacement + "a"},  // no such byte
      {"\x81\x40"
       "x",
       kReplacement + "x"},             // an undefined pair is one character
      {"\xAF,b", kReplacement + ",b"},  // a lead byte never swallows a comma
      {"a\xAF", "a" + kReplacement},    // cut off at the end
  };
  for (const auto& c : cases) EXPECT_EQ(AnsiToUtf8(c.ansi), c.utf8) << c.ansi;
}

TEST(AnsiDecoder, JoinsACharacterSplitBetweenPieces) {
  AnsiDecoder decoder;
  std::string utf8;
  for (const char byte : kIndexFileBig5) decoder.Decode(std::string(1, byte), utf8);
  decoder.Finish(utf8);
  EXPECT_EQ(utf8, kIndexFileUtf8);
}

TEST(Utf8ToAnsi, EncodesBig5AndMarksWhatItCannotHold) {
  EXPECT_EQ(Utf8ToAnsi(kIndexFileUtf8), kIndexFileBig5);
  EXPECT_EQ(Utf8ToAnsi("abc"), "abc");
  EXPECT_EQ(Utf8ToAnsi("a\xF0\x9F\x98\x80"
                       "b"),
            "a?b");  // U+1F600 is not in CP950
  EXPECT_EQ(Utf8ToAnsi("a\xFF"
                       "b"),
            "a?b");
  EXPECT_EQ(Utf8ToAnsi("a\xE7\xB4"), "a?");
}

}  // namespace
}  // namespace vistrama
