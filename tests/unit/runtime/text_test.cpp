#include "runtime/text.h"

#include <gtest/gtest.h>

namespace vistrama {
namespace {

// "索引" followed by ".vtm": two characters of three bytes each, then ASCII.
constexpr std::string_view kMixed = "\xE7\xB4\xA2\xE5\xBC\x95.vtm";

TEST(Text, CountsInCharactersNotBytes) {
  EXPECT_EQ(FirstChars("C:\\Show", 2), "C:");
  EXPECT_EQ(FirstChars(kMixed, 1), "\xE7\xB4\xA2");
  EXPECT_EQ(FirstChars(kMixed, 3), "\xE7\xB4\xA2\xE5\xBC\x95.");
  EXPECT_EQ(FirstChars("ab", 5), "ab");
  EXPECT_EQ(CharAt("C:\\Show", 2), ":");
  EXPECT_EQ(CharAt(kMixed, 2), "\xE5\xBC\x95");
  EXPECT_EQ(CharAt("ab", 3), "");
  EXPECT_EQ(CharAt("ab", 0), "");
  EXPECT_EQ(LastChar(kMixed), "m");
  EXPECT_EQ(LastChar("a\xE7\xB4\xA2"), "\xE7\xB4\xA2");
  EXPECT_EQ(LastChar(""), "");
  EXPECT_EQ(WithoutFirstAndLastChar("\"D:\\x.vtm\""), "D:\\x.vtm");
  EXPECT_EQ(WithoutFirstAndLastChar("\"D:\\x.vt"), "D:\\x.v");
  EXPECT_EQ(WithoutFirstAndLastChar("\xE7\xB4\xA2x\xE5\xBC\x95"), "x");
  EXPECT_EQ(WithoutFirstAndLastChar("a"), "");
  EXPECT_EQ(WithoutFirstAndLastChar(""), "");
}

}  // namespace
}  // namespace vistrama
