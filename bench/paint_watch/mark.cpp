#include "mark.h"

#include <algorithm>

namespace vistrama::bench {

MarkStrip StripFor(int screenWidth, int screenHeight, int pictureWidth, int pictureHeight,
                   Fit fit) {
  const double across = static_cast<double>(screenWidth) / pictureWidth;
  const double down = static_cast<double>(screenHeight) / pictureHeight;
  double scale = std::min(across, down);
  if (fit == Fit::kShrink) scale = std::min(scale, 1.0);
  if (fit == Fit::kOrientation) {
    const bool fits = pictureWidth <= screenWidth && pictureHeight <= screenHeight;
    scale = fits ? 1.0 : pictureHeight > pictureWidth ? down : across;
  }
  const int pitch = pictureWidth / 8;
  const int side = std::min(pitch * 6 / 10, pictureHeight / 8);
  const double shownPitch = pitch * scale;
  const double shownSide = side * scale;

  MarkStrip strip;
  // A quarter of the square's side on each side of its centre keeps the samples inside
  // the square whatever the viewer's rounding and filtering do to its edges.
  strip.half = std::max(1, static_cast<int>(shownSide / 4));
  const double middle = screenWidth / 2.0;
  strip.left = std::max(0, static_cast<int>(middle - 3 * shownPitch - shownSide / 2));
  const int right =
      std::min(screenWidth, static_cast<int>(middle + 3 * shownPitch + shownSide / 2));
  strip.width = std::max(1, right - strip.left);
  strip.top = screenHeight / 2 - 1;
  for (int k = 0; k < 7; ++k) {
    strip.centres[k] = static_cast<int>(middle + (k - 3) * shownPitch) - strip.left;
  }
  return strip;
}

int ReadMark(const MarkStrip& strip, const std::function<double(int x, int y)>& luminance) {
  std::array<int, 7> bits{};
  for (int k = 0; k < 7; ++k) {
    double sum = 0;
    int count = 0;
    for (int y = 0; y < strip.height; ++y) {
      for (int x = strip.centres[k] - strip.half; x <= strip.centres[k] + strip.half; ++x) {
        if (x < 0 || x >= strip.width) continue;
        sum += luminance(x, y);
        ++count;
      }
    }
    const double mean = count > 0 ? sum / count : 128;
    // Between the two thresholds a square is neither, as during a half-painted frame.
    bits[k] = mean > 170 ? 1 : mean < 85 ? 0 : -1;
  }
  if (bits[0] != 1 || bits[1] != 0) return 0;
  int number = 0;
  for (int k = 2; k < 7; ++k) {
    if (bits[k] < 0) return 0;
    number = number * 2 + bits[k];
  }
  return number;
}

}  // namespace vistrama::bench
