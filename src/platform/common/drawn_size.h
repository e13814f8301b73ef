#pragma once

#include "platform/window_system.h"

namespace vistrama {

struct PixelSize {
  int wide = 0;
  int high = 0;
  bool operator==(const PixelSize&) const = default;
};

// A screen as the show reads it: its sides in twips and the twips in one device pixel.
struct ScreenTwips {
  float width = 0;
  float height = 0;
  float twipsPerPixelX = 15;
  float twipsPerPixelY = 15;
};

// The screen of `pixels` device pixels at `twipsPerPixel` twips each.
ScreenTwips ScreenOfPixels(PixelSize pixels, float twipsPerPixel = 15);

// The screen as the window system reports it.
ScreenTwips TwipsOf(const Screen& screen);

// Twips become whole device pixels half up, within what every window system takes for
// a window's side: the one rounding of the image controls and main windows on every
// platform, wherever they turn twips into pixels.
int WholePixels(double pixels);

// The device pixels that a control `width` x `height` twips covers on `screen`.
PixelSize DeviceSize(float width, float height, const ScreenTwips& screen);

// The size in device pixels at which the show draws a picture of `natural` size on
// `screen`. A picture that fits is drawn at its natural size; a larger one is fitted in
// twips by the show's own steps, in the same precision and order (a taller-than-wide one
// to the screen's height, any other to the screen's width, the other side following even
// where it overflows), and its control's twips are turned into pixels as the image
// controls turn them. Loaders decode at this size, so no control has to rescale what it
// draws. A side may come out zero for a strip far longer than the screen.
PixelSize DrawnPictureSize(PixelSize natural, const ScreenTwips& screen);

// Whether a picture stored with the EXIF orientation `orientation` (1 to 8) stands on
// its side: its upright width is its stored height.
bool IsTurned(int orientation);

// `size` with its sides swapped when `turned`.
PixelSize Turned(PixelSize size, bool turned);

}  // namespace vistrama
