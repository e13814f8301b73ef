#pragma once

#include <cstdint>

namespace vistrama {

// A control fitted to the screen as the show fits a picture larger than the screen: the
// ratio and factor it worked with and the twips the control is given, each side rounded
// to single precision as the control keeps it before the other side is worked out from
// it. `tx` and `ty` are the screen's twips per pixel.
struct FittedControl {
  double aspectRatio;
  double scaleFactor;
  float width;
  float height;
};

// A taller-than-wide picture of `wide` x `high` pixels gets the screen's full height,
// and the width follows.
FittedControl FittedToHeight(std::int32_t wide, std::int32_t high, std::int32_t screenHigh,
                             double tx, double ty);

// Any other picture gets the screen's full width, and the height follows by
// `aspectRatio`, high over wide, even where it then overflows.
FittedControl FittedToWidth(std::int32_t wide, std::int32_t screenWide, double aspectRatio,
                            double tx, double ty);

}  // namespace vistrama
