#pragma once

#include <memory>

#include "platform/screen_awake.h"

namespace vistrama {

// The X server's own screen saver and display power timers suspended, through a
// connection of its own: the server lifts the suspension when that connection closes.
// Nothing without a display or the screen saver extension.
std::unique_ptr<ScreenAwake> SuspendXScreenSaver();

}  // namespace vistrama
