#pragma once

#include <windows.h>

#include <functional>

#include "platform/window_system.h"

namespace vistrama {

// The timer control on SetTimer, with a message-only window of its own. Its ticks come
// through the thread's message queue, so a modal box, which runs its own message loop,
// delivers them too. An interval of 0 gives no ticks; a negative one is refused with
// Invalid property value and the old interval stays. Created with its design-time
// values: Interval 3000, Enabled on.
//
// While held, a tick that falls due is kept and delivered late, once the hold is
// released; the countdown goes on meanwhile, and ticks that fall due together are one,
// as they are when a long handler holds the message loop up.
class Win32TimerControl final : public TimerControl {
 public:
  Win32TimerControl(HINSTANCE instance, std::function<void()> onTick);
  ~Win32TimerControl() override;
  Win32TimerControl(const Win32TimerControl&) = delete;
  Win32TimerControl& operator=(const Win32TimerControl&) = delete;

  bool Enabled() const override { return enabled_; }
  void SetEnabled(bool enabled) override;
  std::int32_t Interval() const override { return interval_; }
  void SetInterval(std::int32_t milliseconds) override;

  void Hold();
  void Release();

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Apply(bool restart);
  void Tick();

  std::function<void()> onTick_;
  HWND window_ = nullptr;
  std::int32_t interval_ = 3000;
  bool enabled_ = true;
  bool running_ = false;
  bool held_ = false;
  bool due_ = false;
};

}  // namespace vistrama
