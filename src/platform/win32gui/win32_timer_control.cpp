#include "platform/win32gui/win32_timer_control.h"

#include <utility>

#include "platform/win32gui/window_class.h"
#include "runtime/failure.h"

namespace vistrama {
namespace {

constexpr const wchar_t* kClassName = L"VistramaTimer";
constexpr UINT_PTR kTimerId = 1;

}  // namespace

Win32TimerControl::Win32TimerControl(HINSTANCE instance, std::function<void()> onTick)
    : onTick_(std::move(onTick)) {
  RegisterClassOnce(instance, kClassName, &Procedure, WNDCLASSEXW{});
  window_ =
      CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, this);
  Apply(false);
}

Win32TimerControl::~Win32TimerControl() {
  if (running_) KillTimer(window_, kTimerId);
  DestroyWindow(window_);
}

void Win32TimerControl::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Apply(false);
}

// A new interval starts a new countdown.
void Win32TimerControl::SetInterval(std::int32_t milliseconds) {
  if (milliseconds < 0) Raise(FailureNumber::InvalidPropertyValue);
  interval_ = milliseconds;
  Apply(true);
}

void Win32TimerControl::Hold() {
  held_ = true;
}

void Win32TimerControl::Release() {
  held_ = false;
  if (!std::exchange(due_, false)) return;
  onTick_();
}

// Setting a timer that already runs would restart its countdown, so a running timer is
// left alone unless its interval changed. A stopped timer owes no tick.
void Win32TimerControl::Apply(bool restart) {
  const bool ticking = enabled_ && interval_ > 0;
  if (ticking && (!running_ || restart)) {
    running_ = SetTimer(window_, kTimerId, static_cast<UINT>(interval_), nullptr) != 0;
  }
  if (!ticking) {
    if (running_) KillTimer(window_, kTimerId);
    running_ = false;
    due_ = false;
  }
}

void Win32TimerControl::Tick() {
  if (held_) {
    due_ = true;
    return;
  }
  onTick_();
}

LRESULT CALLBACK Win32TimerControl::Procedure(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
  auto* self = OwnerOf<Win32TimerControl>(window, message, lParam);
  if (message == WM_TIMER && wParam == kTimerId && self != nullptr) {
    self->Tick();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace vistrama
