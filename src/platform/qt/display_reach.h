#pragma once

#include <string>

namespace vistrama {

// Why the display that Qt is about to open cannot be reached, or "" when it can (or when
// Qt will use a platform that is not asked here). Qt itself aborts, with a core dump and
// several lines of advice, when its xcb platform finds no X server; asking first lets
// the program say so in one line and exit with a status. Asked for the xcb platform only:
// QT_QPA_PLATFORM unset or naming xcb, and no Wayland session.
std::string UnreachableDisplay();

}  // namespace vistrama
