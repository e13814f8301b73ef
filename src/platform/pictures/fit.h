#pragma once

#include <QSize>

namespace vistrama {

// The size in device pixels at which the show draws a picture of `natural` size on a
// screen of `screen` pixels: a picture larger than the screen on either side is fitted,
// a taller-than-wide one to the screen's height and any other to the screen's width, the
// other side following the picture's proportions even where it then overflows the
// screen; a picture that fits is drawn at its natural size.
QSize DrawnPictureSize(QSize natural, QSize screen);

}  // namespace vistrama
