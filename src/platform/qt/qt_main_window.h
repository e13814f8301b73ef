#pragma once

#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/common/event_dispatch.h"
#include "platform/common/placed_in_twips.h"
#include "platform/screen_awake.h"
#include "platform/window_system.h"

namespace vistrama {

// The show's one window, frmMain: frameless, titled "Form1", kept out of the taskbar and
// above other windows, with the program's icon. It is created hidden; the handlers place
// it in twips, from the top-left corner of its monitor, and set its colour, and
// ShowOverScreen shows it over the whole monitor once the load event has run. It hands
// its key releases, mouse releases and double-clicks to the handlers.
class QtMainWindow final : public QWidget, public PlacedInTwips<FormWindow> {
 public:
  QtMainWindow(EventDispatch& dispatch, const Screen& screen);

  std::int32_t BackColor() const override { return backColor_; }
  void SetBackColor(std::int32_t rgb) override;

  // The monitor the window stands on; until one is set, the display's own.
  void SetMonitor(QScreen* monitor);

  // Shows the window full-screen, in front, with the keyboard.
  void ShowOverScreen();

  // Calls `then` once, after the window has first been painted on the screen.
  void WhenFirstOnScreen(std::function<void()> then);

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void Place() override;

  EventDispatch& dispatch_;
  const Screen& screen_;
  std::int32_t backColor_;
  std::function<void()> firstOnScreen_;
  QPointer<QScreen> monitor_;
  std::unique_ptr<ScreenAwake> awake_;
};

}  // namespace vistrama
