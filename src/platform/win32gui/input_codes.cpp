#include "platform/win32gui/input_codes.h"

#include <windowsx.h>

#include "platform/form_events.h"

namespace vistrama {
namespace {

bool IsDown(int virtualKey) {
  return (GetKeyState(virtualKey) & 0x8000) != 0;
}

}  // namespace

std::int16_t ShiftMaskNow() {
  std::int16_t mask = 0;
  if (IsDown(VK_SHIFT)) mask |= 1;
  if (IsDown(VK_CONTROL)) mask |= 2;
  if (IsDown(VK_MENU)) mask |= 4;
  return mask;
}

std::int16_t ButtonOfRelease(UINT message) {
  switch (message) {
    case WM_LBUTTONUP:
      return kLeftButton;
    case WM_RBUTTONUP:
      return kRightButton;
    case WM_MBUTTONUP:
      return kMiddleButton;
    default:
      return 0;
  }
}

POINT PointOf(LPARAM lParam) {
  return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

}  // namespace vistrama
