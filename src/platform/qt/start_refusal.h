#pragma once

#include <string>

namespace vistrama {

// While it lives, Qt's messages are held back, and a fatal one (a display that answered
// the check and then refused Qt's connection, seen on loaded machines) ends the program
// with `refusal` on one line and exit status 1 instead of Qt's advice and abort. The
// messages held back are passed on when it ends: Qt has started.
class StartRefusal {
 public:
  explicit StartRefusal(std::string refusal);
  ~StartRefusal();
  StartRefusal(const StartRefusal&) = delete;
  StartRefusal& operator=(const StartRefusal&) = delete;
};

}  // namespace vistrama
