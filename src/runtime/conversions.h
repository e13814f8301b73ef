#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/truth.h"

// Conversions between text, numbers and truth values. Text to number always uses the C
// conventions (a point as decimal separator) whatever the user's locale. Every
// conversion raises TypeMismatch on text that is no number (the empty text included) and
// Overflow on a value outside the target's range.
namespace vistrama {

// "True" and "False" in any letter case, or a number: 0 is false, any other true.
Truth TextToTruth(std::string_view text);

// A decimal number with optional blanks around it, an optional sign, an optional
// fraction and an optional exponent.
double TextToDouble(std::string_view text);

// TextToDouble, then rounded as DoubleToInt32 does.
std::int32_t TextToInt32(std::string_view text);

// Nearest integer, an exact half to the even neighbour; Overflow outside the signed
// 32-bit range (and for NaN).
std::int32_t DoubleToInt32(double value);

// Overflow outside -32768..32767.
std::int16_t NarrowToInt16(std::int32_t value);

// Signed 32-bit addition with an overflow test.
std::int32_t CheckedAdd(std::int32_t a, std::int32_t b);

// Plain decimal with a point and no trailing zeros: 3, 2.5, 0.5, -0.125.
std::string DoubleToText(double value);
std::string Int32ToText(std::int32_t value);
// "True" or "False".
std::string TruthToText(Truth value);

}  // namespace vistrama
