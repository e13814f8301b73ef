#pragma once

#include <optional>
#include <string>
#include <string_view>

// The file and folder names that an index file can carry so that the show finds them.
namespace vistrama::index_tool {

// Why the show could not find a file or folder called `name` through an index file: its
// bytes are not UTF-8 (the file's encoding would change under every other name), it
// holds a backslash (a folder separator to the show) or a control character (Ctrl-Z ends
// the file for the show). Nothing for a name that can be written.
std::optional<std::string> UnwritableName(std::string_view name);

// `path` as it can be printed on a terminal: control characters and bytes that are not
// UTF-8 as \xNN, so that a hostile name cannot send escape sequences.
std::string Printable(std::string_view path);

}  // namespace vistrama::index_tool
