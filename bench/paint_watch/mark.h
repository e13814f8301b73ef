#pragma once

#include <array>
#include <functional>

// The mark that bench/make_sets.sh draws on every picture of a set, as it appears on a
// screen where a viewer shows the picture centred: seven squares on the picture's centre
// line, white, black, then the picture's number in five bits, highest first.
namespace vistrama::bench {

// How a viewer sizes a picture to the screen.
enum class Fit {
  // Shrunk to fit wholly, never enlarged (feh, nsxiv, qimgv).
  kShrink,
  // Shrunk or enlarged to fit wholly.
  kFill,
  // A picture larger than the screen on either side takes the screen's full height when it
  // is taller than wide, else its full width (it may then overflow above and below); one
  // that fits keeps its size (Vistrama).
  kOrientation,
};

// Where the squares' centres lie in a strip three pixels high across the screen's centre
// line, and how far on each side of a centre a square is sampled.
struct MarkStrip {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 3;
  std::array<int, 7> centres{};
  int half = 1;
};

MarkStrip StripFor(int screenWidth, int screenHeight, int pictureWidth, int pictureHeight, Fit fit);

// The picture number the strip shows, 1 to 31, or 0 when no whole mark is there.
// luminance(x, y) is 0 to 255 at a point of the strip.
int ReadMark(const MarkStrip& strip, const std::function<double(int x, int y)>& luminance);

}  // namespace vistrama::bench
