#pragma once

#include <string>
#include <string_view>

#include "runtime/utf8_validator.h"

// The legacy ANSI code page: CP950 (Traditional Chinese Big5) on POSIX, the system's own
// on Windows.
namespace vistrama {

// ANSI bytes to UTF-8. A byte sequence that the code page does not define becomes U+FFFD.
std::string AnsiToUtf8(std::string_view ansi);

// UTF-8 to ANSI bytes. A character that the code page cannot hold becomes "?".
std::string Utf8ToAnsi(std::string_view utf8);

}  // namespace vistrama
