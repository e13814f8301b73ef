#include "platform/qt/qt_timer_control.h"

#include <utility>

#include "runtime/failure.h"

namespace vistrama {
namespace {

constexpr int kDesignInterval = 3000;

}  // namespace

QtTimerControl::QtTimerControl(std::function<void()> onTick) : onTick_(std::move(onTick)) {
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setInterval(kDesignInterval);
  QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { Tick(); });
  Apply();
}

void QtTimerControl::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Apply();
}

void QtTimerControl::SetInterval(std::int32_t milliseconds) {
  if (milliseconds < 0) Raise(FailureNumber::InvalidPropertyValue);
  timer_.setInterval(milliseconds);
  Apply();
}

void QtTimerControl::Hold() {
  held_ = true;
}

void QtTimerControl::Release() {
  held_ = false;
  if (!std::exchange(due_, false)) return;
  onTick_();
}

// A running QTimer with interval 0 would fire at every pass of the event loop; the
// control gives no ticks then instead. Starting a timer that already runs would restart
// its countdown, so a running timer is left alone. A stopped timer owes no tick.
void QtTimerControl::Apply() {
  const bool ticking = enabled_ && timer_.interval() > 0;
  if (ticking && !timer_.isActive()) timer_.start();
  if (!ticking) {
    timer_.stop();
    due_ = false;
  }
}

void QtTimerControl::Tick() {
  if (held_) {
    due_ = true;
    return;
  }
  onTick_();
}

}  // namespace vistrama
