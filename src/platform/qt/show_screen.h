#pragma once

class QScreen;

namespace vistrama {

// The monitor the show covers: the primary monitor, or, when the display names none
// primary, the one that holds the mouse pointer. On Windows the primary monitor is the
// one at 0, 0; elsewhere it may lie anywhere on the desktop, and a desktop of several
// monitors need not have one.
QScreen* ShowScreen();

}  // namespace vistrama
