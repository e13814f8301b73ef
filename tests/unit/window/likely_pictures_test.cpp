#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "doubles/show_fixture.h"
#include "platform/form_events.h"

namespace vistrama::testing {
namespace {

// What the show tells its picture loader to expect after a run of events.
struct LikelyCase {
  const char* name;
  std::vector<std::string> header;
  int pictures;
  // t: a tick; r, l: Right, Left; p, s: Pause, S; m: the left button, n: the right one.
  std::string events;
  std::vector<int> expected;  // picture numbers, the likeliest first
};

void PrintTo(const LikelyCase& c, std::ostream* os) {
  *os << c.name;
}

class LikelyPicturesTest : public ::testing::TestWithParam<LikelyCase> {
 protected:
  ShowFixture fixture;

  void Key(std::int16_t code) { fixture.frmMain.Form_KeyUp(code, 0); }

  void Play(char event) {
    switch (event) {
      case 't':
        fixture.frmMain.ShowTimer_Timer();
        break;
      case 'r':
        Key(vk::kRight);
        break;
      case 'l':
        Key(vk::kLeft);
        break;
      case 'p':
        Key(vk::kPause);
        break;
      case 's':
        Key(vk::kS);
        break;
      case 'm':
        fixture.frmMain.Form_MouseUp(kLeftButton, 0, 0, 0);
        break;
      case 'n':
        fixture.frmMain.SlideImage_MouseUp(kRightButton, 0, 0, 0);
        break;
      default:
        FAIL() << "no event " << event;
    }
  }
};

std::vector<std::string> Paths(const std::vector<int>& numbers) {
  std::vector<std::string> paths;
  for (int n : numbers) paths.push_back("C:\\Pics\\p" + std::to_string(n) + ".jpg");
  return paths;
}

TEST_P(LikelyPicturesTest, ExpectsWhatTheNextEventWouldShow) {
  fixture.WriteIndex(GetParam().header, GetParam().pictures);
  fixture.Start();
  for (char event : GetParam().events) Play(event);
  ASSERT_FALSE(fixture.pictures.expected.empty());
  EXPECT_EQ(fixture.pictures.expected.back(), Paths(GetParam().expected));
}

const std::vector<std::string> kTicking = {"True", "1", "True", "1", ""};
const std::vector<std::string> kTickingNoLoop = {"True", "1", "False", "5", ""};
const std::vector<std::string> kStill = {"False", "1", "True", "1", ""};
const std::vector<std::string> kNoInterval = {"True", "0", "True", "1", ""};

INSTANTIATE_TEST_SUITE_P(
    Events, LikelyPicturesTest,
    ::testing::Values(
        LikelyCase{"the timer's next two from the start", kTicking, 4, "", {2, 3}},
        LikelyCase{"the timer starts over while it may", kTicking, 3, "t", {3, 1}},
        LikelyCase{"the timer at the end, a start-over left", kTicking, 3, "tt", {1, 2}},
        LikelyCase{"the timer at the end, no start-over left", kTicking, 3, "ttttt", {}},
        LikelyCase{"the timer one before the end, none left", kTicking, 3, "tttt", {3}},
        LikelyCase{"no looping: the timer's end is the show's", kTickingNoLoop, 3, "t", {3}},
        LikelyCase{"one picture starting over", kTicking, 1, "", {1}},
        LikelyCase{"a paused show goes the way of the last step", kTicking, 5, "prrrl", {2, 1}},
        LikelyCase{"forward at first", kStill, 5, "", {2, 3}},
        LikelyCase{"the right button steps back", kStill, 5, "rrn", {1}},
        LikelyCase{"the left button steps on", kStill, 5, "rrnm", {4, 5}},
        LikelyCase{"stepping never wraps", kStill, 3, "rr", {}},
        LikelyCase{"S brings the timer's order back", kStill, 3, "rrls", {3, 1}},
        LikelyCase{"a timer of no interval never ticks", kNoInterval, 3, "rrl", {1}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// While the jump prompt is open nothing is likely; once it has shown its picture, what
// follows it is.
TEST(LikelyPicturesJumpTest, ExpectsNothingWhileThePromptIsOpen) {
  ShowFixture fixture;
  fixture.WriteIndex(kStill, 9);
  fixture.Start();
  std::vector<std::string> whilePrompting{"not asked"};
  fixture.dialogs.whileOpen = [&] { whilePrompting = fixture.pictures.expected.back(); };
  fixture.dialogs.answers = {"5"};
  std::int16_t j = vk::kJ;
  fixture.frmMain.Form_KeyUp(j, 0);
  EXPECT_EQ(whilePrompting, std::vector<std::string>{});
  EXPECT_EQ(fixture.pictures.expected.back(), Paths({6, 7}));
}

// Picture 1 is expected before the show loads its index; the show then loads it as ever.
TEST(FirstPictureTest, IsExpectedBeforeTheIndexIsLoaded) {
  ShowFixture fixture;
  fixture.WriteIndex(kStill, 3);
  fixture.Start();
  ASSERT_GE(fixture.pictures.expected.size(), 2u);
  EXPECT_EQ(fixture.pictures.expected.front(), Paths({1}));
  EXPECT_EQ(fixture.pictures.loaded, Paths({1}));
}

// Reading the index ahead shows nothing: a refused index is reported once, by the show.
TEST(FirstPictureTest, RefusedIndexIsReportedOnceAsBefore) {
  ShowFixture fixture;
  EXPECT_THROW(fixture.Start(), ProgramEnded);
  EXPECT_EQ(fixture.dialogs.boxes.size(), 1u);
  EXPECT_EQ(fixture.process.endCount, 1);
  EXPECT_TRUE(fixture.pictures.expected.empty());
}

}  // namespace
}  // namespace vistrama::testing
