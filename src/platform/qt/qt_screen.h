#pragma once

#include <QPointer>
#include <QScreen>

#include "platform/window_system.h"

namespace vistrama {

// The monitor the show covers (ShowScreen), chosen once when the object is made. A
// logical pixel at 96 DPI is 15 twips, so the twips-per-pixel factor is
// 15 / devicePixelRatio and the screen's size in pixels counts device pixels: a
// picture's natural size is then one picture pixel per device pixel. The monitor's
// measures are read at each call, as the show reads them; should the monitor go away,
// the primary one stands in.
class QtScreen final : public Screen {
 public:
  QtScreen();

  float Width() const override;
  float Height() const override;
  float TwipsPerPixelX() const override;
  float TwipsPerPixelY() const override;

  QScreen& Monitor() const;

 private:
  QPointer<QScreen> monitor_;
};

}  // namespace vistrama
