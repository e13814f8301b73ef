#include <gtest/gtest.h>

#include <ostream>

#include "doubles/show_fixture.h"

namespace vistrama::testing {
namespace {

struct CommandTest : ::testing::Test {
  ShowFixture fixture;
  ShowState& state = fixture.show.State;

  void SetUp() override {
    fixture.WriteIndex({"True", "3", "True", "5", ""}, 3);
    fixture.Start();
  }

  void Key(std::int16_t code, std::int16_t shift = 0) {
    std::int16_t keyCode = code;
    fixture.frmMain.Form_KeyUp(keyCode, shift);
    EXPECT_EQ(keyCode, code);
  }

  bool KeyEnds(std::int16_t code) {
    try {
      Key(code);
    } catch (const ProgramEnded&) {
      return true;
    }
    return false;
  }
};

struct KeyCase {
  std::int16_t code;
  std::int32_t indexAfter;  // from picture 2
  bool timerEnabledAfter;   // from a running timer
};

void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << "key code " << c.code;
}

class KeyTableTest : public CommandTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTableTest, RunsTheCommandOfTheKey) {
  Key(vk::kRight);
  fixture.pictures.loaded.clear();
  Key(GetParam().code);
  EXPECT_EQ(state.CurrentIndex, GetParam().indexAfter);
  EXPECT_EQ(fixture.timer.enabled, GetParam().timerEnabledAfter);
  const bool moved = GetParam().indexAfter != 2;
  EXPECT_EQ(fixture.pictures.loaded.size(), moved ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTableTest,
    ::testing::Values(KeyCase{vk::kPause, 2, false}, KeyCase{vk::kS, 2, true},
                      KeyCase{vk::kLeft, 1, true}, KeyCase{vk::kRight, 3, true},
                      KeyCase{vk::kUp, 1, true}, KeyCase{vk::kDown, 3, true},
                      // Not in the table: Enter, Space, Home, End, PgUp, PgDn, 0, 9, A, Z.
                      KeyCase{13, 2, true}, KeyCase{32, 2, true}, KeyCase{36, 2, true},
                      KeyCase{35, 2, true}, KeyCase{33, 2, true}, KeyCase{34, 2, true},
                      KeyCase{48, 2, true}, KeyCase{57, 2, true}, KeyCase{65, 2, true},
                      KeyCase{90, 2, true}));

TEST_F(CommandTest, PauseThenSResumesFromThePictureOnScreen) {
  Key(vk::kPause);
  EXPECT_FALSE(fixture.timer.enabled);
  Key(83, 1);  // Shift is never read
  EXPECT_TRUE(fixture.timer.enabled);
  EXPECT_EQ(fixture.timer.interval, 3000);
}

TEST_F(CommandTest, StepsNeverWrapAndEndAtEitherEnd) {
  EXPECT_TRUE(KeyEnds(vk::kLeft));
  EXPECT_EQ(state.CurrentIndex, 0);
}

TEST_F(CommandTest, StepPastTheLastEndsDespiteLoopsLeft) {
  Key(vk::kDown);
  Key(vk::kDown);
  EXPECT_TRUE(KeyEnds(vk::kDown));
}

TEST_F(CommandTest, EscEnds) {
  EXPECT_TRUE(KeyEnds(vk::kEscape));
}

TEST_F(CommandTest, KeyFailuresAreDroppedAndEarlierStepsStay) {
  fixture.pictures.pictures.erase("C:\\Pics\\p2.jpg");
  Key(vk::kRight);
  EXPECT_EQ(state.CurrentIndex, 2);
  EXPECT_EQ(fixture.Shown(), "C:\\Pics\\p1.jpg");
  EXPECT_TRUE(fixture.dialogs.standardErrors.empty());
  Key(vk::kRight);
  EXPECT_EQ(fixture.Shown(), "C:\\Pics\\p3.jpg");
}

struct ButtonCase {
  std::int16_t button;
  std::int32_t indexAfter;  // from picture 2
};

void PrintTo(const ButtonCase& c, std::ostream* os) {
  *os << "button " << c.button;
}

class MouseTest : public CommandTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(MouseTest, WindowAndPictureActAlike) {
  Key(vk::kRight);
  fixture.frmMain.Form_MouseUp(GetParam().button, 0, 0, 0);
  EXPECT_EQ(state.CurrentIndex, GetParam().indexAfter);
  state.CurrentIndex = 2;
  fixture.pictures.loaded.clear();
  fixture.frmMain.SlideImage_MouseUp(GetParam().button, 0, 0, 0);
  EXPECT_EQ(state.CurrentIndex, GetParam().indexAfter);
  EXPECT_EQ(fixture.pictures.loaded.size(), 1u);  // the middle button loads anew
}

INSTANTIATE_TEST_SUITE_P(Buttons, MouseTest,
                         ::testing::Values(ButtonCase{kLeftButton, 3}, ButtonCase{kRightButton, 1},
                                           ButtonCase{kMiddleButton, 2}, ButtonCase{8, 2}));

TEST_F(CommandTest, MouseFailuresReachTheDispatcher) {
  fixture.pictures.pictures.erase("C:\\Pics\\p2.jpg");
  EXPECT_THROW(fixture.frmMain.Form_MouseUp(kLeftButton, 0, 0, 0), Failure);
  EXPECT_EQ(state.CurrentIndex, 2);
}

TEST_F(CommandTest, DoubleClicksEnd) {
  EXPECT_THROW(fixture.frmMain.Form_DblClick(), ProgramEnded);
  EXPECT_THROW(fixture.frmMain.SlideImage_DblClick(), ProgramEnded);
}

TEST_F(CommandTest, RightButtonOnTheFirstPictureEnds) {
  EXPECT_THROW(fixture.frmMain.SlideImage_MouseUp(kRightButton, 0, 0, 0), ProgramEnded);
}

}  // namespace
}  // namespace vistrama::testing
