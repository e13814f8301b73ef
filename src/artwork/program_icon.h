#pragma once

#include <string>

namespace vistrama {

// The sides, in pixels, at which the program's icon is drawn: for the window, the
// installed hicolor theme and the per-user shell registration alike.
inline constexpr int kProgramIconSides[] = {16, 24, 32, 48, 64, 128, 256};

// The program's icon, a framed landscape picture, as the bytes of a square RGBA PNG
// file of `size` pixels a side. This is the one drawing of the icon.
std::string ProgramIconPng(int size);

}  // namespace vistrama
