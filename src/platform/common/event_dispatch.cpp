#include "platform/common/event_dispatch.h"

#include <utility>

namespace vistrama {
namespace {

Failure FailureInFlight() noexcept {
  try {
    return CurrentFailure();
  } catch (...) {
    return Failure(FailureNumber::InternalError);
  }
}

}  // namespace

EventDispatch::EventDispatch(Dialogs& dialogs, ExitFunction exit)
    : dialogs_(dialogs), exit_(std::move(exit)) {}

void EventDispatch::RunLoad() {
  Run([](FormEvents& handlers) { handlers.Form_Load(); });
  loaded_ = true;
}

void EventDispatch::RunTick() {
  if (!loaded_) return;
  Run([](FormEvents& handlers) { handlers.ShowTimer_Timer(); });
}

// Events that arrive while a failure is being reported are dropped: the program ends
// when the report is closed, and a second report would only stand in its way.
void EventDispatch::Run(const Handler& handler) noexcept {
  if (ending_ || handlers_ == nullptr) return;
  try {
    handler(*handlers_);
  } catch (...) {
    ReportAndEnd();
  }
}

void EventDispatch::ReportAndEnd() noexcept {
  ending_ = true;
  const Failure failure = FailureInFlight();
  try {
    dialogs_.ShowStandardError(failure);
  } catch (...) {
    // The program ends all the same; there is nowhere left to report to.
  }
  exit_(ExitStatus::UnhandledFailure);
}

}  // namespace vistrama
