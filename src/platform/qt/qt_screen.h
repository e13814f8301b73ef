#pragma once

#include "platform/window_system.h"

namespace vistrama {

// The primary screen. A logical pixel at 96 DPI is 15 twips, so the twips-per-pixel
// factor is 15 / devicePixelRatio and the screen's size in pixels counts device pixels:
// a picture's natural size is then one picture pixel per device pixel. The screen is
// read at each call, as the show reads it.
class QtScreen final : public Screen {
 public:
  float Width() const override;
  float Height() const override;
  float TwipsPerPixelX() const override;
  float TwipsPerPixelY() const override;
};

}  // namespace vistrama
