#include "platform/qt/show_screen.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#ifdef VISTRAMA_X11
#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <memory>
#endif

namespace vistrama {
namespace {

#ifdef VISTRAMA_X11
template <class Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

// Whether the X server marks a monitor, or failing that an output, primary. Qt takes the
// first monitor for primary when none is marked, which says nothing of the user's wish.
bool XServerNamesPrimary(xcb_connection_t* connection, xcb_window_t root) {
  const Owned<xcb_randr_get_monitors_reply_t> monitors(
      xcb_randr_get_monitors_reply(connection, xcb_randr_get_monitors(connection, root, 1),
                                   nullptr),
      &std::free);
  if (monitors) {
    for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem != 0;
         xcb_randr_monitor_info_next(&it)) {
      if (it.data->primary != 0) return true;
    }
    return false;
  }
  const Owned<xcb_randr_get_output_primary_reply_t> primary(
      xcb_randr_get_output_primary_reply(connection, xcb_randr_get_output_primary(connection, root),
                                         nullptr),
      &std::free);
  return primary && primary->output != XCB_NONE;
}

bool PrimaryIsNamed() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
  if (connection == nullptr) return true;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  return screen == nullptr || XServerNamesPrimary(connection, screen->root);
}
#else
bool PrimaryIsNamed() {
  return true;
}
#endif

}  // namespace

QScreen* ShowScreen() {
  QScreen* primary = QGuiApplication::primaryScreen();
  if (QGuiApplication::screens().size() < 2 || PrimaryIsNamed()) return primary;
  QScreen* underPointer = QGuiApplication::screenAt(QCursor::pos());
  return underPointer != nullptr ? underPointer : primary;
}

}  // namespace vistrama
