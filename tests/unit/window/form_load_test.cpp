#include <gtest/gtest.h>

#include "doubles/show_fixture.h"

namespace vistrama::testing {
namespace {

struct FormLoadTest : ::testing::Test {
  ShowFixture fixture;
  ShowState& state = fixture.show.State;
};

TEST_F(FormLoadTest, MeasuresPlacesLoadsShowsAndSetsTheTimer) {
  fixture.screen.width = 15360;
  fixture.screen.height = 11520;
  fixture.WriteIndex({"False", "2.5", "True", "1", ""}, 2);
  fixture.Start();
  EXPECT_EQ(state.ScreenPixelsWide, 1024);
  EXPECT_EQ(state.ScreenPixelsHigh, 768);
  EXPECT_EQ(fixture.form.top, 0);
  EXPECT_EQ(fixture.form.left, 0);
  EXPECT_EQ(fixture.form.width, 15360);
  EXPECT_EQ(fixture.form.height, 11520);
  EXPECT_EQ(fixture.form.backColor, 0);
  EXPECT_EQ(fixture.Shown(), "C:\\Pics\\p1.jpg");
  EXPECT_FALSE(fixture.timer.enabled);
  EXPECT_EQ(fixture.timer.interval, 2500);
}

TEST_F(FormLoadTest, RoundsTheScreenHalfToEven) {
  fixture.screen.width = 767.5f * 15;
  fixture.screen.height = 766.5f * 15;
  fixture.WriteIndex({"True", "1", "False", "0", ""}, 1);
  fixture.Start();
  EXPECT_EQ(state.ScreenPixelsWide, 768);
  EXPECT_EQ(state.ScreenPixelsHigh, 766);
}

TEST_F(FormLoadTest, ASecondCopyEndsBeforeDoingAnything) {
  fixture.process.anotherCopyRunning = true;
  fixture.WriteIndex({"True", "1", "False", "0", ""}, 1);
  EXPECT_THROW(fixture.Start(), ProgramEnded);
  EXPECT_TRUE(fixture.files.opened.empty());
  EXPECT_EQ(state.ScreenPixelsWide, 0);
  EXPECT_EQ(fixture.form.width, 3744);
}

TEST_F(FormLoadTest, AnEmptyCatalogueEndsWithoutAMessage) {
  fixture.WriteIndex({"True", "1", "False", "0", ""}, 0);
  EXPECT_THROW(fixture.Start(), ProgramEnded);
  EXPECT_TRUE(fixture.dialogs.boxes.empty());
  EXPECT_TRUE(fixture.pictures.loaded.empty());
}

TEST_F(FormLoadTest, FailuresAfterLoadingPassToTheDispatcher) {
  fixture.WriteIndex({"True", "1", "False", "0", ""}, 1);
  fixture.pictures.pictures.clear();
  try {
    fixture.Start();
    FAIL() << "start-up completed";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.Number(), 53);
  }
  EXPECT_TRUE(fixture.timer.enabled);  // still the design-time timer
  EXPECT_EQ(fixture.timer.interval, 3000);
}

TEST_F(FormLoadTest, ANegativeIntervalIsRefusedByTheTimer) {
  fixture.WriteIndex({"True", "-1", "False", "0", ""}, 1);
  try {
    fixture.Start();
    FAIL() << "start-up completed";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.Number(), 380);
  }
}

}  // namespace
}  // namespace vistrama::testing
