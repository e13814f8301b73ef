#pragma once

#include "platform/window_system.h"

namespace vistrama {

// The primary monitor, measured in its own pixels (the program is per-monitor DPI
// aware): twips per pixel are 1440 / DPI, so that one picture pixel is one pixel of the
// monitor and 96 DPI gives 15 twips a pixel.
class Win32Screen final : public Screen {
 public:
  float Width() const override;
  float Height() const override;
  float TwipsPerPixelX() const override;
  float TwipsPerPixelY() const override;

  int PixelsWide() const;
  int PixelsHigh() const;
};

// Twips per pixel at `dpi` dots per inch.
float TwipsPerPixelAt(unsigned dpi);

}  // namespace vistrama
