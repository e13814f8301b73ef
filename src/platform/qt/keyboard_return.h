#pragma once

class QWidget;

namespace vistrama {

// Gives the keyboard back to the show's window whenever the desktop leaves it to nobody:
// when a window that opened over the show closes, some window managers (openbox) keep
// the keyboard themselves until the user clicks, and the show's keys would do nothing.
// On X11 the window manager says so by clearing _NET_ACTIVE_WINDOW on the root window;
// elsewhere the compositor gives the keyboard back itself and this does nothing.
void TakeKeyboardWhenFree(QWidget& window);

}  // namespace vistrama
