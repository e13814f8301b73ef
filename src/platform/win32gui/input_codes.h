#pragma once

#include <windows.h>

#include <cstdint>

// The codes that the key and mouse handlers take, from Windows' own messages.
namespace vistrama {

// The Shift argument: 1 Shift, 2 Ctrl, 4 Alt, as the keyboard stands now.
std::int16_t ShiftMaskNow();

// The Button argument of a button-release message (1 left, 2 right, 4 middle), or 0
// for any other message.
std::int16_t ButtonOfRelease(UINT message);

// The position of a mouse message in the window's client area, in pixels.
POINT PointOf(LPARAM lParam);

}  // namespace vistrama
