#pragma once

#include <QSize>

namespace vistrama {

// A screen as the show reads it: its sides in twips and the twips in one device pixel.
struct ScreenTwips {
  float width = 0;
  float height = 0;
  float twipsPerPixelX = 15;
  float twipsPerPixelY = 15;
};

// The screen of `pixels` device pixels at `twipsPerPixel` twips each.
ScreenTwips ScreenOfPixels(QSize pixels, float twipsPerPixel = 15);

// Twips become whole device pixels half up, within what a widget can hold: the one
// rounding of the image control, wherever it turns twips into pixels.
int WholePixels(double pixels);

// The device pixels that a control `width` x `height` twips covers on `screen`.
QSize DeviceSize(float width, float height, const ScreenTwips& screen);

// The size in device pixels at which the show draws a picture of `natural` size on
// `screen`. A picture that fits is drawn at its natural size; a larger one is fitted in
// twips by the show's own steps, in the same precision and order (a taller-than-wide one
// to the screen's height, any other to the screen's width, the other side following even
// where it overflows), and its control's twips are turned into pixels as the image
// control turns them. The loader decodes at this size, so the image control never has to
// rescale what it draws.
QSize DrawnPictureSize(QSize natural, const ScreenTwips& screen);

}  // namespace vistrama
