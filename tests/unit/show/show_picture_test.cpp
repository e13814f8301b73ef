#include "show/show_picture.h"

#include <gtest/gtest.h>

#include "doubles/show_fixture.h"
#include "show/index_loading.h"

namespace vistrama::testing {
namespace {

struct FitCase {
  std::int32_t wide, high;
  bool fitted;
  double aspectRatio, scaleFactor;
  float width, height, top, left;
};

// An 800 x 600 screen at 15 twips per pixel; "unchanged" fields keep the sentinel.
constexpr double kUnchanged = -99;

class FittingTest : public ::testing::TestWithParam<FitCase> {
 protected:
  ShowFixture fixture;

  void SetUp() override {
    fixture.WriteIndex({"False", "3", "False", "0", ""}, 1);
    LoadIndexFile(fixture.show);
    fixture.show.State.ScreenPixelsWide = 800;
    fixture.show.State.ScreenPixelsHigh = 600;
    fixture.show.State.AspectRatio = kUnchanged;
    fixture.show.State.ScaleFactor = kUnchanged;
  }
};

TEST_P(FittingTest, FitsByOrientationAndCentres) {
  const FitCase& c = GetParam();
  fixture.pictures.pictures["C:\\Pics\\p1.jpg"] = {c.wide, c.high};
  for (int repeat = 0; repeat < 2; ++repeat) {
    ShowPicture(fixture.show, fixture.image, 1);
    const ShowState& state = fixture.show.State;
    EXPECT_EQ(state.PicturePixelsWide, c.wide);
    EXPECT_EQ(state.PicturePixelsHigh, c.high);
    EXPECT_EQ(fixture.image.stretch, c.fitted);
    EXPECT_DOUBLE_EQ(state.AspectRatio, c.aspectRatio);
    EXPECT_DOUBLE_EQ(state.ScaleFactor, c.scaleFactor);
    EXPECT_EQ(fixture.image.width, c.width);
    EXPECT_EQ(fixture.image.height, c.height);
    EXPECT_EQ(fixture.image.top, c.top);
    EXPECT_EQ(fixture.image.left, c.left);
    EXPECT_TRUE(fixture.image.visible);
    EXPECT_EQ(fixture.image.toolTip, "caption 1");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Screen800x600, FittingTest,
    ::testing::Values(FitCase{1600, 1200, true, 0.75, 0.5, 12000, 9000, 0, 0},
                      FitCase{600, 1000, true, 0.6, 0.6, 5400, 9000, 0, 3300},
                      FitCase{400, 300, false, kUnchanged, kUnchanged, 6000, 4500, 2250, 3000},
                      FitCase{800, 600, false, kUnchanged, kUnchanged, 12000, 9000, 0, 0},
                      FitCase{1000, 900, true, 0.9, 0.8, 12000, 10800, -900, 0},
                      FitCase{700, 700, true, 1, 800.0 / 700.0, 12000, 12000, -1500, 0},
                      FitCase{800, 601, true, 601.0 / 800.0, 1, 12000, 9015, -7.5, 0}));

struct ShowPictureFailureTest : ::testing::Test {
  ShowFixture fixture;

  void SetUp() override {
    fixture.WriteIndex({"False", "3", "False", "0", ""}, 3);
    fixture.Start();
  }
};

TEST_F(ShowPictureFailureTest, ALoadFailureKeepsThePreviousPictureUnstretched) {
  fixture.pictures.pictures["C:\\Pics\\p1.jpg"] = {1600, 1200};
  ShowPicture(fixture.show, fixture.image, 1);
  fixture.pictures.pictures.erase("C:\\Pics\\p2.jpg");
  try {
    ShowPicture(fixture.show, fixture.image, 2);
    FAIL() << "a missing picture loaded";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.Number(), 53);
  }
  EXPECT_EQ(fixture.Shown(), "C:\\Pics\\p1.jpg");
  EXPECT_FALSE(fixture.image.stretch);
  EXPECT_EQ(fixture.image.width, 24000);  // natural size, from the same place
  EXPECT_EQ(fixture.image.top, 0);
  EXPECT_EQ(fixture.image.toolTip, "caption 1");
  EXPECT_TRUE(fixture.image.visible);
  EXPECT_EQ(fixture.show.State.PicturePixelsWide, 1600);
}

TEST_F(ShowPictureFailureTest, NumbersBeyond16BitsFailBeforeAnyLookup) {
  fixture.pictures.loaded.clear();
  for (std::int32_t n : {32768, -32769, 100000}) {
    try {
      ShowPicture(fixture.show, fixture.image, n);
      FAIL() << n;
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.Number(), 6);
    }
  }
  EXPECT_TRUE(fixture.pictures.loaded.empty());
}

TEST(CenterControlTest, CentresAndOverflowsEquallyOnBothSides) {
  FakeScreen screen;
  FakeImageControl control(screen);
  control.width = 13000;
  control.height = 4501;
  CenterControl(control, screen);
  EXPECT_EQ(control.left, -500);
  EXPECT_EQ(control.top, 2249.5f);
}

}  // namespace
}  // namespace vistrama::testing
