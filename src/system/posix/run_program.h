#pragma once

#include <string>
#include <vector>

namespace vistrama {

// Runs the program named by the first argument, found on PATH, with the rest as its
// arguments (no shell in between), its output discarded, and waits for it to end.
// Returns whether it ran and succeeded; a program that is not installed is no failure of
// the caller's.
bool RunProgram(const std::vector<std::string>& arguments);

}  // namespace vistrama
