#include "platform/qt/virtual_keys.h"

#include <QChar>
#include <QGuiApplication>
#include <QKeyEvent>
#include <array>

namespace vistrama {
namespace {

struct KeyCode {
  int qtKey;
  std::int16_t virtualKey;
};

// Every key with a virtual-key code of its own other than letters, digits and function
// keys, which follow from their ranges.
constexpr std::array kKeyTable{
    KeyCode{Qt::Key_Backspace, 8}, KeyCode{Qt::Key_Tab, 9},          KeyCode{Qt::Key_Backtab, 9},
    KeyCode{Qt::Key_Clear, 12},    KeyCode{Qt::Key_Return, 13},      KeyCode{Qt::Key_Enter, 13},
    KeyCode{Qt::Key_Shift, 16},    KeyCode{Qt::Key_Control, 17},     KeyCode{Qt::Key_Alt, 18},
    KeyCode{Qt::Key_AltGr, 18},    KeyCode{Qt::Key_Pause, 19},       KeyCode{Qt::Key_CapsLock, 20},
    KeyCode{Qt::Key_Escape, 27},   KeyCode{Qt::Key_Space, 32},       KeyCode{Qt::Key_PageUp, 33},
    KeyCode{Qt::Key_PageDown, 34}, KeyCode{Qt::Key_End, 35},         KeyCode{Qt::Key_Home, 36},
    KeyCode{Qt::Key_Left, 37},     KeyCode{Qt::Key_Up, 38},          KeyCode{Qt::Key_Right, 39},
    KeyCode{Qt::Key_Down, 40},     KeyCode{Qt::Key_Print, 44},       KeyCode{Qt::Key_Insert, 45},
    KeyCode{Qt::Key_Delete, 46},   KeyCode{Qt::Key_Help, 47},        KeyCode{Qt::Key_Meta, 91},
    KeyCode{Qt::Key_Super_L, 91},  KeyCode{Qt::Key_Super_R, 92},     KeyCode{Qt::Key_Menu, 93},
    KeyCode{Qt::Key_NumLock, 144}, KeyCode{Qt::Key_ScrollLock, 145},
};

// X11 key codes of the letter keys (evdev numbering), A to Z, at their US places.
constexpr std::array<quint32, 26> kX11LetterKeyCodes{38, 56, 54, 40, 26, 41, 42, 43, 31,
                                                     44, 45, 46, 58, 57, 32, 33, 24, 27,
                                                     39, 28, 30, 55, 25, 53, 29, 52};

constexpr std::int16_t kVirtualKeyA = 65;
constexpr std::int16_t kVirtualKey0 = 48;
constexpr std::int16_t kVirtualKeyNumpad0 = 96;
constexpr std::int16_t kVirtualKeyF1 = 112;

std::int16_t LatinLetter(quint32 code) {
  if (code >= 'A' && code <= 'Z') return static_cast<std::int16_t>(code);
  if (code >= 'a' && code <= 'z') return static_cast<std::int16_t>(code - 'a' + 'A');
  return 0;
}

std::int16_t LetterAtUsPlace(quint32 x11KeyCode) {
  for (std::size_t i = 0; i < kX11LetterKeyCodes.size(); ++i) {
    if (kX11LetterKeyCodes[i] == x11KeyCode) return static_cast<std::int16_t>(kVirtualKeyA + i);
  }
  return 0;
}

bool IsNonLatinLetter(int qtKey) {
  return qtKey > 0x7f && qtKey <= 0xffff && QChar(static_cast<char16_t>(qtKey)).isLetter();
}

}  // namespace

KeyFacts FactsOf(const QKeyEvent& event) {
  return KeyFacts{event.key(), event.modifiers().testFlag(Qt::KeypadModifier),
                  event.nativeScanCode(), event.nativeVirtualKey(),
                  QGuiApplication::platformName() == QLatin1String("xcb")};
}

std::int16_t VirtualKeyOf(const KeyFacts& key) {
  if (key.qtKey >= Qt::Key_A && key.qtKey <= Qt::Key_Z) return static_cast<std::int16_t>(key.qtKey);
  if (key.qtKey >= Qt::Key_0 && key.qtKey <= Qt::Key_9) {
    const std::int16_t base = key.keypad ? kVirtualKeyNumpad0 : kVirtualKey0;
    return static_cast<std::int16_t>(base + key.qtKey - Qt::Key_0);
  }
  if (key.qtKey >= Qt::Key_F1 && key.qtKey <= Qt::Key_F24) {
    return static_cast<std::int16_t>(kVirtualKeyF1 + key.qtKey - Qt::Key_F1);
  }
  for (const auto& entry : kKeyTable) {
    if (entry.qtKey == key.qtKey) return entry.virtualKey;
  }
  if (key.x11 && IsNonLatinLetter(key.qtKey)) {
    if (const auto letter = LatinLetter(key.nativeVirtualKey)) return letter;
    return LetterAtUsPlace(key.nativeScanCode);
  }
  return 0;
}

std::int16_t ShiftMaskOf(Qt::KeyboardModifiers modifiers) {
  std::int16_t mask = 0;
  if (modifiers.testFlag(Qt::ShiftModifier)) mask |= 1;
  if (modifiers.testFlag(Qt::ControlModifier)) mask |= 2;
  if (modifiers.testFlag(Qt::AltModifier)) mask |= 4;
  return mask;
}

std::int16_t ButtonCodeOf(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return 1;
    case Qt::RightButton:
      return 2;
    case Qt::MiddleButton:
      return 4;
    default:
      return 0;
  }
}

}  // namespace vistrama
