#pragma once

#include <memory>

#include "platform/screen_awake.h"

namespace vistrama {

// The desktop's screen saver service on the session bus (org.freedesktop.ScreenSaver),
// else the desktop portal's inhibitor, asked to hold off the screen saver and the
// display's sleep. Nothing when the bus or both services are missing. The inhibition is
// the bus connection's: it ends when the connection closes, the process's end included.
std::unique_ptr<ScreenAwake> InhibitOverSessionBus();

}  // namespace vistrama
