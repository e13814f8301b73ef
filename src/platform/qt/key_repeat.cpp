#include "platform/qt/key_repeat.h"

#ifdef VISTRAMA_X11
// Qt's headers must come before Xlib's, whose macros clash with Qt's names.
#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>

#include <X11/XKBlib.h>
#endif

namespace vistrama {

void SuppressRepeatedReleases() {
#ifdef VISTRAMA_X11
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  Display* display = x11 != nullptr ? x11->display() : nullptr;
  if (display == nullptr) return;
  Bool supported = False;
  XkbSetDetectableAutoRepeat(display, True, &supported);
#endif
}

}  // namespace vistrama
