#include "platform/qt/screen_awake_x11.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace vistrama {
namespace {

class SuspendedScreenSaver final : public ScreenAwake {
 public:
  explicit SuspendedScreenSaver(Display* display) : display_(display) {
    XScreenSaverSuspend(display_, True);
    XFlush(display_);
  }

  ~SuspendedScreenSaver() override {
    XScreenSaverSuspend(display_, False);
    XCloseDisplay(display_);
  }

 private:
  Display* display_;
};

}  // namespace

std::unique_ptr<ScreenAwake> SuspendXScreenSaver() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return nullptr;
  int event = 0;
  int error = 0;
  int major = 0;
  int minor = 0;
  // Suspending came with version 1.1 of the extension.
  if (!XScreenSaverQueryExtension(display, &event, &error) ||
      !XScreenSaverQueryVersion(display, &major, &minor) || (major == 1 && minor < 1)) {
    XCloseDisplay(display);
    return nullptr;
  }
  return std::make_unique<SuspendedScreenSaver>(display);
}

}  // namespace vistrama
