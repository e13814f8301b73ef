#pragma once

#include <functional>

#include "platform/dialogs.h"
#include "platform/form_events.h"
#include "platform/process.h"

namespace vistrama {

// Runs the show's handlers for the window system's events, one at a time. A failure
// that escapes a handler is shown in the standard error message and then ends the
// program: no exception ever reaches the event loop.
class EventDispatch {
 public:
  // Ends the program with the given status; the real one does not return.
  using ExitFunction = std::function<void(ExitStatus)>;
  using Handler = std::function<void(FormEvents&)>;

  EventDispatch(Dialogs& dialogs, ExitFunction exit);

  void SetHandlers(FormEvents& handlers) { handlers_ = &handlers; }

  // The load event. Timer ticks wait for it to finish: until then the catalogue is not
  // filled, and only a failure report can be open.
  void RunLoad();

  // A timer tick; dropped before the load event has finished.
  void RunTick();

  // Any other event.
  void Run(const Handler& handler) noexcept;

 private:
  void ReportAndEnd() noexcept;

  Dialogs& dialogs_;
  ExitFunction exit_;
  FormEvents* handlers_ = nullptr;
  bool loaded_ = false;
  bool ending_ = false;
};

}  // namespace vistrama
