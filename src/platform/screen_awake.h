#pragma once

#include <memory>

namespace vistrama {

// Keeps the display on, with its screen saver and power saving held off, while it lives:
// nobody touches the keyboard or the mouse while a show runs by itself. What it asked of
// the system is given back when it goes, and by the system itself when the process ends.
class ScreenAwake {
 public:
  virtual ~ScreenAwake() = default;
};

// Asks this system's desktop, or its display, to keep the screen awake. Where neither
// offers a way, the screen behaves as it always does.
std::unique_ptr<ScreenAwake> KeepScreenAwake();

}  // namespace vistrama
