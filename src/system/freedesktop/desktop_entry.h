#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vistrama {

// The Exec value of a desktop entry that runs `program` with the opened file (%f). The
// program's path is one argument, whatever bytes it holds: in quotes when it holds a
// reserved character, and then with a double quote, backquote, dollar sign and
// backslash escaped with a backslash; a percent sign doubled; and the whole escaped as
// a string value on top.
std::string DesktopExec(std::string_view program);

// A string value of a desktop entry, with backslashes and line breaks escaped.
std::string DesktopString(std::string_view text);

// The program that the Exec key of the entry's [Desktop Entry] group runs, read by the
// same rules; nothing when the entry has no such key or its value breaks them.
std::optional<std::string> DesktopExecProgram(std::string_view entry);

}  // namespace vistrama
