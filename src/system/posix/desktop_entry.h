#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vistrama {

// Splits a Windows shell command into the program and its arguments. A part in double
// quotes keeps its blanks and loses its quotes.
std::vector<std::string> SplitShellCommand(std::string_view command);

// The Exec value of a desktop entry that runs `program` with `arguments`. The shell's
// placeholder for the opened file ("%1") becomes %f; every other argument is quoted as
// the Desktop Entry rules require when it holds a reserved character, and the whole is
// escaped as a string value.
std::string DesktopExec(std::string_view program, const std::vector<std::string>& arguments);

// A string value of a desktop entry, with backslashes and line breaks escaped.
std::string DesktopString(std::string_view text);

}  // namespace vistrama
