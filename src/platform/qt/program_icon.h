#pragma once

#include <QIcon>
#include <QImage>

namespace vistrama {

// The program's icon drawn at one size, from the one artwork that the shell
// registration also draws (artwork/program_icon.h).
QImage ProgramIconImage(int side);

// The program's icon at the sides of a window icon.
QIcon ProgramIcon();

}  // namespace vistrama
