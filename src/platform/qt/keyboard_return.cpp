#include "platform/qt/keyboard_return.h"

#include <QApplication>
#include <QWidget>

#ifdef VISTRAMA_X11
#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <memory>
#endif

namespace vistrama {

#ifdef VISTRAMA_X11
namespace {

template <class Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const Owned<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(
          connection,
          xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
          nullptr),
      &std::free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

class ActiveWindowWatch final : public QAbstractNativeEventFilter {
 public:
  ActiveWindowWatch(QWidget& window, xcb_connection_t* connection, xcb_window_t root)
      : window_(&window),
        connection_(connection),
        root_(root),
        activeWindow_(Atom(connection, "_NET_ACTIVE_WINDOW")) {}

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const auto kind = event->response_type & 0x7f;
    bool mayBeFree = false;
    if (kind == XCB_PROPERTY_NOTIFY) {
      const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
      mayBeFree = change->window == root_ && change->atom == activeWindow_;
    } else if (kind == XCB_UNMAP_NOTIFY || kind == XCB_DESTROY_NOTIFY) {
      // Some window managers leave a closed window named as the active one and keep the
      // keyboard themselves, without a word on the root: a top-level window going away
      // is the only sign.
      mayBeFree = true;
    }
    if (mayBeFree && NobodyActive()) TakeKeyboardUntilActive(kRetakes);
    return false;
  }

 private:
  bool NobodyActive() const {
    const Owned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, root_, activeWindow_, XCB_ATOM_WINDOW, 0, 1), nullptr),
        &std::free);
    if (!reply || xcb_get_property_value_length(reply.get()) < 4) return true;
    const xcb_window_t active =
        *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    if (active == XCB_NONE) return true;
    const Owned<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, active),
                                        nullptr),
        &std::free);
    return !attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE;
  }

  // A box of the show's own takes the keyboard back itself when it closes. A window
  // manager may turn down an activation it takes for focus stealing, so the X server is
  // asked for the keyboard too: nobody else holds it.
  void TakeKeyboard() {
    if (window_ == nullptr || !window_->isVisible()) return;
    if (QApplication::activeModalWidget() != nullptr) return;
    window_->raise();
    window_->activateWindow();
    xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_PARENT,
                        static_cast<xcb_window_t>(window_->winId()), XCB_CURRENT_TIME);
    xcb_flush(connection_);
  }

  // A window manager still busy with the window that closed may hand the keyboard to
  // nobody once more after the show has taken it, without announcing it again: look
  // again a few times until the show is the active window.
  void TakeKeyboardUntilActive(int retakesLeft) {
    TakeKeyboard();
    if (retakesLeft == 0 || window_ == nullptr) return;
    QTimer::singleShot(kRetakeMilliseconds, window_, [this, retakesLeft] {
      if (NobodyActive()) TakeKeyboardUntilActive(retakesLeft - 1);
    });
  }

  static constexpr int kRetakes = 8;
  static constexpr int kRetakeMilliseconds = 250;

  QPointer<QWidget> window_;
  xcb_connection_t* connection_;
  xcb_window_t root_;
  xcb_atom_t activeWindow_;
};

}  // namespace

void TakeKeyboardWhenFree(QWidget& window) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
  if (connection == nullptr) return;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  if (screen == nullptr) return;
  const Owned<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(connection,
                                      xcb_get_window_attributes(connection, screen->root), nullptr),
      &std::free);
  if (!attributes) return;
  const std::uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE |
                             XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(connection);
  // Lives as long as the application that it filters for.
  qApp->installNativeEventFilter(new ActiveWindowWatch(window, connection, screen->root));
}
#else
void TakeKeyboardWhenFree(QWidget&) {}
#endif

}  // namespace vistrama
