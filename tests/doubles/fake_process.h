#pragma once

#include <string>

#include "platform/process.h"

namespace vistrama::testing {

// Thrown by the fake EndProgram. It derives from nothing that a trap catches, so a test
// sees that the program ended and that nothing after the call ran.
struct ProgramEnded {
  ExitStatus status;
};

class FakeProcess final : public Process {
 public:
  bool anotherCopyRunning = false;
  std::string programFolder = "C:\\Show";
  std::string argument;
  int endCount = 0;

  bool AnotherCopyRunning() override { return anotherCopyRunning; }
  std::string ProgramFolder() override { return programFolder; }
  std::string CommandLineArgument() override { return argument; }
  [[noreturn]] void EndProgram(ExitStatus status) override {
    ++endCount;
    throw ProgramEnded{status};
  }
};

}  // namespace vistrama::testing
