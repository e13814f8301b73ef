#include "platform/common/tooltip_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vistrama {
namespace {

const std::string kEllipsis = "\xE2\x80\xA6";

TEST(TooltipText, ACaptionUpToTheBoundIsShownWhole) {
  for (const std::string& caption :
       {std::string(), std::string("Roses in June"), std::string(kTooltipCharacters, 'x')}) {
    EXPECT_EQ(TooltipShown(caption), caption);
  }
  std::string chinese;
  for (std::size_t i = 0; i < kTooltipCharacters; ++i) chinese += "\xE7\xB4\xA2";
  EXPECT_EQ(TooltipShown(chinese), chinese);
}

TEST(TooltipText, ALongerCaptionIsCutOnACharacterAndEndsInAnEllipsis) {
  struct Case {
    std::string what;
    std::string character;  // the caption repeats it
  };
  for (const Case& c :
       {Case{"ASCII", "a"}, Case{"two-byte", "\xC3\xA9"}, Case{"three-byte", "\xE7\xB4\xA2"},
        Case{"four-byte", "\xF0\x9F\x8C\xB9"}}) {
    std::string caption;
    for (std::size_t i = 0; i < kTooltipCharacters * 3; ++i) caption += c.character;
    const std::string shown = TooltipShown(caption);
    ASSERT_EQ(shown.size(), kTooltipCharacters * c.character.size() + kEllipsis.size()) << c.what;
    EXPECT_EQ(shown.substr(0, shown.size() - kEllipsis.size()),
              caption.substr(0, kTooltipCharacters * c.character.size()))
        << c.what;
    EXPECT_TRUE(shown.ends_with(kEllipsis)) << c.what;
  }
  EXPECT_EQ(TooltipShown(std::string(kTooltipCharacters + 1, 'x')),
            std::string(kTooltipCharacters, 'x') + kEllipsis);
}

}  // namespace
}  // namespace vistrama
