#pragma once

#include <Qt>
#include <QtGlobal>
#include <cstdint>

class QKeyEvent;

namespace vistrama {

// What the window system tells about a released key.
struct KeyFacts {
  int qtKey = 0;                 // Qt::Key
  bool keypad = false;           // the key is on the numeric keypad
  quint32 nativeScanCode = 0;    // the X11 key code, when the platform is X11
  quint32 nativeVirtualKey = 0;  // the X11 keysym, when the platform is X11
  bool x11 = false;              // the native codes are X11's
};

KeyFacts FactsOf(const QKeyEvent& event);

// The Windows virtual-key code of a key, 0 for a key that has none. A letter key has the
// code of its capital letter; on a keyboard layout without Latin letters, a letter key
// has the code of the Latin letter at its place on a US keyboard.
std::int16_t VirtualKeyOf(const KeyFacts& key);

// The modifier mask of the key and mouse events: 1 Shift, 2 Ctrl, 4 Alt.
std::int16_t ShiftMaskOf(Qt::KeyboardModifiers modifiers);

// The button code of the mouse events: 1 left, 2 right, 4 middle, 0 for any other.
std::int16_t ButtonCodeOf(Qt::MouseButton button);

}  // namespace vistrama
