#include "platform/qt/taskbar_hint.h"

#include <QGuiApplication>
#include <QWidget>

#ifdef VISTRAMA_X11
#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#include <array>
#include <cstring>
#include <memory>
#endif

namespace vistrama {

#ifdef VISTRAMA_X11
namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const auto cookie =
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// A window that is not mapped yet states its wishes in its own _NET_WM_STATE property;
// Qt keeps the atoms it finds there when it adds its own at mapping time.
bool SetSkipTaskbarState(QWidget& window) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
  if (connection == nullptr) return false;
  const std::array<xcb_atom_t, 2> states{Atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                         Atom(connection, "_NET_WM_STATE_SKIP_PAGER")};
  const auto native = static_cast<xcb_window_t>(window.winId());
  xcb_change_property(connection, XCB_PROP_MODE_APPEND, native, Atom(connection, "_NET_WM_STATE"),
                      XCB_ATOM_ATOM, 32, static_cast<std::uint32_t>(states.size()), states.data());
  xcb_flush(connection);
  return true;
}

}  // namespace
#endif

void KeepOutOfTaskbar(QWidget& window) {
#ifdef VISTRAMA_X11
  if (SetSkipTaskbarState(window)) return;
#endif
  window.setWindowFlag(Qt::Tool);
}

}  // namespace vistrama
