#pragma once

#include <QIcon>
#include <QImage>

namespace vistrama {

// The sides of the program's icon images, in pixels.
inline constexpr int kProgramIconSides[] = {16, 32, 48};

// The program's icon drawn at one size: a framed landscape picture with a sun.
QImage ProgramIconImage(int side);

// The program's icon with all its sizes.
QIcon ProgramIcon();

}  // namespace vistrama
