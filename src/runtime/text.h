#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text inside the program is UTF-8. These helpers count in characters (code points),
// which is what the show means by "the first two characters" or "the third character".
namespace vistrama {

// The first `count` characters of `text` (all of it when it is shorter).
std::string_view FirstChars(std::string_view text, std::size_t count);

// The character at 1-based `position` as UTF-8, or empty text when the text is shorter.
std::string_view CharAt(std::string_view text, std::size_t position);

// The last character as UTF-8, or empty text for the empty text.
std::string_view LastChar(std::string_view text);

// `text` without its first and its last character (empty when it has fewer than two).
std::string_view WithoutFirstAndLastChar(std::string_view text);

}  // namespace vistrama
