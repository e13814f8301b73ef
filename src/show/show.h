#pragma once

#include "platform/dialogs.h"
#include "platform/process.h"
#include "platform/sequential_input.h"
#include "platform/window_system.h"
#include "show/show_state.h"

namespace vistrama {

namespace mdlAPI {
class Api;
}

// The platform services that the show module's procedures use.
struct Platform {
  Process& process;
  Dialogs& dialogs;
  TextFiles& files;
  PictureLoader& pictures;
  Screen& screen;
  mdlAPI::Api& api;
};

// The show module: the process-wide ShowState and the services its procedures reach.
struct Show {
  ShowState State;
  Platform Services;
};

// Ends the program at once; nothing after the call runs.
[[noreturn]] void EndProgram(Show& show);

}  // namespace vistrama
