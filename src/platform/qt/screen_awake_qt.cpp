#include "platform/qt/screen_awake_dbus.h"
#include "platform/screen_awake.h"

#ifdef VISTRAMA_X11
#include "platform/qt/screen_awake_x11.h"
#endif

namespace vistrama {
namespace {

class NothingAsked final : public ScreenAwake {};

}  // namespace

// A desktop's own screen saver answers on the session bus, and knows what the X server's
// timers do not (a Wayland session, a locker of its own); a bare X server has only those.
std::unique_ptr<ScreenAwake> KeepScreenAwake() {
  if (std::unique_ptr<ScreenAwake> awake = InhibitOverSessionBus()) return awake;
#ifdef VISTRAMA_X11
  if (std::unique_ptr<ScreenAwake> awake = SuspendXScreenSaver()) return awake;
#endif
  return std::make_unique<NothingAsked>();
}

}  // namespace vistrama
