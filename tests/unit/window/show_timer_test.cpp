#include <gtest/gtest.h>

#include <ostream>

#include "doubles/show_fixture.h"

namespace vistrama::testing {
namespace {

struct TickRow {
  std::int32_t currentIndex;  // after the tick; 0 when the program ended
  std::int32_t loopsDone;
};

struct ShowTimerTest : ::testing::Test {
  ShowFixture fixture;
  ShowState& state = fixture.show.State;

  void Start(const char* loopShow, const char* loopLimit, int pictures) {
    fixture.WriteIndex({"True", "1", loopShow, loopLimit, ""}, pictures);
    fixture.Start();
  }

  // Ticks until the program ends; returns each tick's outcome.
  std::vector<TickRow> TickToTheEnd() {
    std::vector<TickRow> rows;
    for (int tick = 0; tick < 100; ++tick) {
      try {
        fixture.frmMain.ShowTimer_Timer();
        rows.push_back({state.CurrentIndex, state.LoopsDone});
      } catch (const ProgramEnded&) {
        rows.push_back({0, state.LoopsDone});
        return rows;
      }
    }
    ADD_FAILURE() << "the show did not end";
    return rows;
  }
};

bool operator==(const TickRow& a, const TickRow& b) {
  return a.currentIndex == b.currentIndex && a.loopsDone == b.loopsDone;
}

void PrintTo(const TickRow& row, std::ostream* out) {
  *out << "{" << row.currentIndex << ", " << row.loopsDone << "}";
}

TEST_F(ShowTimerTest, StartsOverAsOftenAsAllowed) {
  Start("True", "1", 3);
  EXPECT_EQ(TickToTheEnd(), (std::vector<TickRow>{{2, 0}, {3, 0}, {1, 1}, {2, 1}, {3, 1}, {0, 1}}));
  EXPECT_EQ(fixture.Shown(), "C:\\Pics\\p3.jpg");
}

struct EndCase {
  const char* loopShow;
  const char* loopLimit;
  int pictures;
  std::vector<TickRow> ticks;
};

void PrintTo(const EndCase& c, std::ostream* os) {
  *os << "looping " << c.loopShow << ", limit " << c.loopLimit << ", " << c.pictures << " pictures";
}

class TimerEndTest : public ShowTimerTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(TimerEndTest, EndsAfterTheLastPicture) {
  Start(GetParam().loopShow, GetParam().loopLimit, GetParam().pictures);
  EXPECT_EQ(TickToTheEnd(), GetParam().ticks);
}

INSTANTIATE_TEST_SUITE_P(Looping, TimerEndTest,
                         ::testing::Values(EndCase{"False", "5", 2, {{2, 0}, {0, 0}}},
                                           EndCase{"True", "0", 2, {{2, 0}, {0, 0}}},
                                           EndCase{"True", "-4", 2, {{2, 0}, {0, 0}}},
                                           EndCase{"True", "2", 1, {{1, 1}, {1, 2}, {0, 2}}}));

TEST_F(ShowTimerTest, OnePictureLoopingIsLoadedAnewEachTime) {
  Start("True", "2", 1);
  TickToTheEnd();
  EXPECT_EQ(fixture.pictures.loaded.size(), 3u);
}

TEST_F(ShowTimerTest, MovesOnFromWhereAStepLeftIt) {
  Start("True", "1", 3);
  std::int16_t right = vk::kRight;
  fixture.frmMain.Form_KeyUp(right, 0);
  fixture.frmMain.ShowTimer_Timer();
  EXPECT_EQ(state.CurrentIndex, 3);
  std::int16_t left = vk::kLeft;
  fixture.frmMain.Form_KeyUp(left, 0);
  fixture.frmMain.Form_KeyUp(left, 0);
  fixture.frmMain.ShowTimer_Timer();
  EXPECT_EQ(state.CurrentIndex, 2);
  EXPECT_EQ(state.LoopsDone, 0);
}

TEST_F(ShowTimerTest, ALoopCountAtOrBelowLoopsDoneEndsAtTheNextWrap) {
  Start("True", "5", 2);
  fixture.frmMain.ShowTimer_Timer();
  fixture.frmMain.ShowTimer_Timer();  // started over once
  EXPECT_EQ(state.LoopsDone, 1);
  fixture.dialogs.answers = {"1"};
  std::int16_t l = 76;
  fixture.frmMain.Form_KeyUp(l, 0);
  EXPECT_EQ(state.LoopLimit, 1);
  fixture.frmMain.ShowTimer_Timer();
  EXPECT_THROW(fixture.frmMain.ShowTimer_Timer(), ProgramEnded);
}

TEST_F(ShowTimerTest, ATickDuringAPromptMayEndTheProgram) {
  Start("False", "0", 1);
  fixture.dialogs.whileOpen = [this] { fixture.frmMain.ShowTimer_Timer(); };
  std::int16_t t = 84;
  EXPECT_THROW(fixture.frmMain.Form_KeyUp(t, 0), ProgramEnded);
}

TEST_F(ShowTimerTest, ABadPictureFailsTheTick) {
  Start("True", "0", 2);
  fixture.pictures.pictures.erase("C:\\Pics\\p2.jpg");
  EXPECT_THROW(fixture.frmMain.ShowTimer_Timer(), Failure);
  EXPECT_EQ(state.CurrentIndex, 2);
}

TEST_F(ShowTimerTest, PictureBeyond32767FailsWithOverflow) {
  Start("True", "0", 1);
  state.PictureCount = 40000;
  state.CurrentIndex = 32767;
  try {
    fixture.frmMain.ShowTimer_Timer();
    FAIL();
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.Number(), 6);
  }
}

}  // namespace
}  // namespace vistrama::testing
