#include "runtime/conversions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "runtime/failure.h"

namespace vistrama {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool EqualsIgnoringCase(std::string_view text, std::string_view word) {
  return text.size() == word.size() &&
         std::equal(text.begin(), text.end(), word.begin(), [](char a, char b) {
           const char lower = (a >= 'A' && a <= 'Z') ? static_cast<char>(a - 'A' + 'a') : a;
           return lower == b;
         });
}

// The decimal exponent of the leading non-zero digit of a number that from_chars has
// accepted but could not hold, so that a huge value (an overflow) can be told from a
// tiny one (which is zero to a double). The exponent is clamped far outside the range of
// a double.
long LeadingDigitExponent(std::string_view number) {
  const std::size_t mantissaEnd = std::min(number.find_first_of("eE"), number.size());
  const std::string_view mantissa = number.substr(0, mantissaEnd);
  const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  const std::size_t leading = mantissa.find_first_of("123456789");
  long exponent = leading < point ? static_cast<long>(point - leading) - 1
                                  : -static_cast<long>(leading - point);
  if (mantissaEnd < number.size()) {
    std::string_view digits = number.substr(mantissaEnd + 1);
    const bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
      digits.remove_prefix(1);
    }
    long written = 0;
    for (const char c : digits) written = std::min(written * 10 + (c - '0'), 1000000L);
    exponent += negative ? -written : written;
  }
  return exponent;
}

}  // namespace

double TextToDouble(std::string_view text) {
  text = TrimBlanks(text);
  std::string_view number = text;
  // from_chars takes a minus sign but no plus sign.
  const bool plus = !number.empty() && number.front() == '+';
  if (plus) number.remove_prefix(1);
  const std::size_t first = !plus && !number.empty() && number.front() == '-' ? 1 : 0;
  // from_chars also reads "inf" and "nan", which are no numbers here.
  if (number.size() <= first || !(IsDigit(number[first]) || number[first] == '.')) {
    Raise(FailureNumber::TypeMismatch);
  }
  double value = 0;
  const char* end = number.data() + number.size();
  const auto [stop, error] = std::from_chars(number.data(), end, value, std::chars_format::general);
  if (stop != end || error == std::errc::invalid_argument) Raise(FailureNumber::TypeMismatch);
  if (error == std::errc::result_out_of_range) {
    if (LeadingDigitExponent(number) >= 0) Raise(FailureNumber::Overflow);
    return first == 1 ? -0.0 : 0.0;
  }
  return value;
}

std::int32_t TextToInt32(std::string_view text) {
  return DoubleToInt32(TextToDouble(text));
}

std::int32_t DoubleToInt32(double value) {
  if (!std::isfinite(value)) Raise(FailureNumber::Overflow);
  double rounded = std::round(value);  // halves away from zero
  if (std::fabs(rounded - value) == 0.5 && std::fmod(rounded, 2.0) != 0.0) {
    rounded -= std::copysign(1.0, value);
  }
  if (rounded < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
      rounded > static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    Raise(FailureNumber::Overflow);
  }
  return static_cast<std::int32_t>(rounded);
}

std::int16_t NarrowToInt16(std::int32_t value) {
  if (value < std::numeric_limits<std::int16_t>::min() ||
      value > std::numeric_limits<std::int16_t>::max()) {
    Raise(FailureNumber::Overflow);
  }
  return static_cast<std::int16_t>(value);
}

std::int32_t CheckedAdd(std::int32_t a, std::int32_t b) {
  std::int32_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) Raise(FailureNumber::Overflow);
  return sum;
}

Truth TextToTruth(std::string_view text) {
  const std::string_view word = TrimBlanks(text);
  if (EqualsIgnoringCase(word, "true")) return kTrue;
  if (EqualsIgnoringCase(word, "false")) return kFalse;
  return ToTruth(TextToDouble(word) != 0.0);
}

std::string DoubleToText(double value) {
  if (value == 0.0) return "0";  // also -0
  // Shortest text that reads back as the same double, never in exponent form.
  char buffer[512];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, result.ptr);
}

std::string Int32ToText(std::int32_t value) {
  return std::to_string(value);
}

std::string TruthToText(Truth value) {
  return IsTrue(value) ? "True" : "False";
}

}  // namespace vistrama
