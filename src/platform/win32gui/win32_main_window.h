#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "platform/common/event_dispatch.h"
#include "platform/common/placed_in_twips.h"
#include "platform/screen_awake.h"
#include "platform/window_system.h"

namespace vistrama {

// The show's one window, frmMain: a borderless topmost popup titled "Form1", kept out
// of the taskbar as a tool window, with the program's icon. It is created hidden at its
// design-time size; the handlers place it in twips and set its colour, and
// ShowOverScreen shows it once the load event has run. It hands its key releases, mouse
// releases and double-clicks to the handlers.
class Win32MainWindow final : public PlacedInTwips<FormWindow> {
 public:
  Win32MainWindow(EventDispatch& dispatch, const Screen& screen, HINSTANCE instance);
  ~Win32MainWindow() override;
  Win32MainWindow(const Win32MainWindow&) = delete;
  Win32MainWindow& operator=(const Win32MainWindow&) = delete;

  HWND Handle() const { return window_; }

  std::int32_t BackColor() const override { return backColor_; }
  void SetBackColor(std::int32_t rgb) override;

  // The colour that the window's background is painted in.
  COLORREF BackgroundColour() const;

  // Shows the window in front, with the keyboard.
  void ShowOverScreen();

  // Calls `then` once, after the window has first been painted on the screen.
  void WhenFirstOnScreen(std::function<void()> then);

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Place() override;
  void Paint();

  EventDispatch& dispatch_;
  const Screen& screen_;
  HWND window_ = nullptr;
  std::int32_t backColor_;
  std::function<void()> firstOnScreen_;
  std::unique_ptr<ScreenAwake> awake_;
};

}  // namespace vistrama
