#pragma once

#include <string>

namespace vistrama {

// The program's icon, a framed landscape picture, as the bytes of a square RGBA PNG
// file of `size` pixels a side.
std::string ProgramIconPng(int size);

}  // namespace vistrama
