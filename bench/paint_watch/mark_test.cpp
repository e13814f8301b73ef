#include "mark.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vistrama::bench {
namespace {

// A screen showing a picture of a set centred at the given scale: its mark drawn the way
// make_sets.sh draws it, mid-grey around the squares. squareGrey paints every number
// square grey, as a frame caught half-way between two pictures may be.
struct PaintedScreen {
  int screenWidth, screenHeight, pictureWidth, pictureHeight;
  double scale;
  int number;
  bool squareGrey = false;

  double At(int x, int y) const {
    const double px = (x + 0.5 - screenWidth / 2.0) / scale + pictureWidth / 2.0;
    const double py = (y + 0.5 - screenHeight / 2.0) / scale + pictureHeight / 2.0;
    const int pitch = pictureWidth / 8;
    const int side = std::min(pitch * 6 / 10, pictureHeight / 8);
    for (int k = 0; k < 7; ++k) {
      const double cx = pictureWidth / 2 + (k - 3) * pitch;
      if (std::abs(px - cx) >= side / 2.0 || std::abs(py - pictureHeight / 2) >= side / 2.0) {
        continue;
      }
      if (k == 0) return 255;
      if (k == 1) return 0;
      if (squareGrey) return 128;
      return (number >> (6 - k)) & 1 ? 255 : 0;
    }
    return 128;
  }

  int ReadWith(Fit fit) const {
    const MarkStrip strip = StripFor(screenWidth, screenHeight, pictureWidth, pictureHeight, fit);
    return ReadMark(strip, [&](int x, int y) { return At(strip.left + x, strip.top + y); });
  }
};

TEST(PaintWatchMark, ReadsThePictureNumberWhereEachFitPutsIt) {
  struct Case {
    const char* what;
    int pictureWidth, pictureHeight;
    Fit fit;
    double scale;
  };
  const Case cases[] = {
      {"landscape shrunk to the height", 6000, 4000, Fit::kShrink, 1080.0 / 4000},
      {"portrait shrunk to the height", 3000, 4500, Fit::kShrink, 1080.0 / 4500},
      {"small picture kept at its size", 640, 480, Fit::kShrink, 1.0},
      {"small picture enlarged", 640, 480, Fit::kFill, 1080.0 / 480},
      {"landscape to the width, overflowing", 6000, 4000, Fit::kOrientation, 1920.0 / 6000},
      {"portrait to the height", 3000, 4500, Fit::kOrientation, 1080.0 / 4500},
      {"screen-sized picture as it is", 1920, 1080, Fit::kOrientation, 1.0},
  };
  for (const Case& c : cases) {
    for (int number : {1, 21, 31}) {
      const PaintedScreen screen{1920, 1080, c.pictureWidth, c.pictureHeight, c.scale, number};
      EXPECT_EQ(screen.ReadWith(c.fit), number) << c.what << ", number " << number;
    }
  }
}

TEST(PaintWatchMark, ReadsNothingFromAnUnfinishedOrMisplacedMark) {
  const PaintedScreen halfPainted{1920, 1080, 6000, 4000, 1080.0 / 4000, 21, true};
  EXPECT_EQ(halfPainted.ReadWith(Fit::kShrink), 0);

  // Fitted by width, looked for where a whole-picture fit would put it.
  const PaintedScreen byWidth{1920, 1080, 4000, 3000, 1920.0 / 4000, 21};
  EXPECT_EQ(byWidth.ReadWith(Fit::kShrink), 0);

  const MarkStrip strip = StripFor(1920, 1080, 6000, 4000, Fit::kShrink);
  EXPECT_EQ(ReadMark(strip, [](int, int) { return 0.0; }), 0) << "a black screen";
}

}  // namespace
}  // namespace vistrama::bench
