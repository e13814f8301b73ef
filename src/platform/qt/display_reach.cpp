#include "platform/qt/display_reach.h"

#include <cstdlib>
#include <string_view>

#ifdef VISTRAMA_X11
#include <xcb/xcb.h>
#endif

namespace vistrama {
namespace {

std::string_view Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string_view() : std::string_view(value);
}

bool QtWillUseXcb() {
  const std::string_view platform = Environment("QT_QPA_PLATFORM");
  if (!platform.empty()) return platform.starts_with("xcb");
  return Environment("XDG_SESSION_TYPE") != "wayland";
}

}  // namespace

std::string UnreachableDisplay() {
#ifdef VISTRAMA_X11
  if (!QtWillUseXcb()) return "";
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const bool reached = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  if (reached) return "";
  const std::string_view display = Environment("DISPLAY");
  return display.empty() ? std::string("no X display is named (DISPLAY is not set)")
                         : "the X display " + std::string(display) + " cannot be reached";
#else
  return "";
#endif
}

}  // namespace vistrama
