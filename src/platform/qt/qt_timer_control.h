#pragma once

#include <QTimer>
#include <functional>

#include "platform/window_system.h"

namespace vistrama {

// The timer control on a QTimer. It ticks every Interval milliseconds while Enabled,
// also while a modal box runs its own event loop. An interval of 0 gives no ticks; a
// negative one is refused with Invalid property value and the old interval stays.
// Created with its design-time values: Interval 3000, Enabled on.
//
// While held, a tick that falls due is kept and delivered late, once the hold is
// released; the countdown goes on meanwhile, and ticks that fall due together are one,
// as they are when a long handler holds the event loop up.
class QtTimerControl final : public TimerControl {
 public:
  explicit QtTimerControl(std::function<void()> onTick);

  bool Enabled() const override { return enabled_; }
  void SetEnabled(bool enabled) override;
  std::int32_t Interval() const override { return timer_.interval(); }
  void SetInterval(std::int32_t milliseconds) override;

  void Hold();
  void Release();

 private:
  void Apply();
  void Tick();

  std::function<void()> onTick_;
  QTimer timer_;
  bool enabled_ = true;
  bool held_ = false;
  bool due_ = false;
};

}  // namespace vistrama
