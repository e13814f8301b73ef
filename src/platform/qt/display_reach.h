#pragma once

#include <string>

namespace vistrama {

// Why no platform that Qt is about to try can show the program, or "" when one can (or
// when Qt will use a platform that is not asked here). Qt itself aborts, with a core dump
// and several lines of advice, when no platform of its list starts; asking first lets the
// program say in one line what cannot be reached or what is missing, and exit with a
// status. Qt's list is QT_QPA_PLATFORM, else Wayland then X11 in a Wayland session, else
// X11. X11 is asked by connecting; Wayland by its plugin and the compositor's socket.
std::string UnreachableDisplay();

}  // namespace vistrama
