#pragma once

#include <string>

#include "runtime/failure.h"

namespace vistrama {

// The text of the standard error message, with CR LF line breaks:
// "Run-time error '53':", a blank line, "File not found".
std::string StandardErrorText(const Failure& failure);

// The title of the standard error message.
inline constexpr const char* kStandardErrorTitle = "Vistrama";

}  // namespace vistrama
