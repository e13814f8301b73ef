#pragma once

#include <string>

namespace vistrama {

// What the display offers the program before Qt starts. Qt itself aborts, with a core
// dump and several lines of advice, when no platform of its list starts; asking first
// lets the program say in one line what cannot be reached or what is missing, and exit
// with a status. Qt's list is QT_QPA_PLATFORM, else Wayland then X11 in a Wayland session
// (X11 alone on GNOME), else X11; where Qt would try only X11 and a Wayland compositor is
// named, the compositor is asked after X11, so that a Wayland session without Xwayland
// still shows. X11 is asked by connecting; Wayland by its plugin and the compositor's
// socket.
struct DisplayReach {
  // Why no platform of the list can show the program, or "" when one can (or when Qt will
  // use a platform that is not asked here).
  std::string unreachable;
  // The first platform of the list that answers, for Qt to take when the user named none;
  // "" when none was asked.
  std::string platform;
  // What to say when that platform answered here and then refuses Qt's own connection.
  std::string refusal;
};

DisplayReach ReachDisplay();

}  // namespace vistrama
