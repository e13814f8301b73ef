// Captions lose what an index file or a tooltip cannot carry, and are cut between whole
// characters.
#include "index_tool/caption_cleaning.h"

#include <gtest/gtest.h>

#include <string>

namespace vistrama::index_tool {
namespace {

std::string Repeated(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

struct CaptionCase {
  const char* name;
  std::string caption;
  std::string text;
  bool cleaned;
  bool cut;
};

void PrintTo(const CaptionCase& c, std::ostream* out) {
  *out << c.name;
}

class CleanCaptions : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(CleanCaptions, KeepOnlyWhatCanBeShown) {
  const CaptionCase& c = GetParam();
  const CleanedCaption cleaned = CleanCaption(c.caption, 4);
  EXPECT_EQ(cleaned.text, c.text);
  EXPECT_EQ(cleaned.cleaned, c.cleaned);
  EXPECT_EQ(cleaned.cut, c.cut);
}

INSTANTIATE_TEST_SUITE_P(
    IndexTool, CleanCaptions,
    ::testing::Values(CaptionCase{"AsItStands", "港口 日", "港口 日", false, false},
                      CaptionCase{"CutBetweenCharacters", "港口日出了", "港口日出\u2026", false,
                                  true},
                      CaptionCase{"NotUtf8", "\xE9t\xC0\xAF\xED\xA0\x80", "t", true, false},
                      CaptionCase{"Controls", "a\r\n\tb\x1A\x7F\x01", "a b", true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CleanCaption, BoundsTheDefaultAtAFewThousandCharacters) {
  const CleanedCaption cleaned = CleanCaption(Repeated("港", 1 << 20));
  EXPECT_TRUE(cleaned.cut);
  EXPECT_EQ(cleaned.text, Repeated("港", kMostCaptionCharacters) + "\u2026");
}

}  // namespace
}  // namespace vistrama::index_tool
