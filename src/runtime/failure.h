#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace vistrama {

// The numbered failures of the runtime. The numbers are the ones users of the classic
// Windows runtime know from its error boxes, so reports read the same on every platform.
enum class FailureNumber : std::int32_t {
  InvalidProcedureCall = 5,
  Overflow = 6,
  OutOfMemory = 7,
  SubscriptOutOfRange = 9,
  DivisionByZero = 11,
  TypeMismatch = 13,
  InternalError = 51,
  BadFileNameOrNumber = 52,
  FileNotFound = 53,
  InputPastEndOfFile = 62,
  PermissionDenied = 70,
  PathFileAccessError = 75,
  PathNotFound = 76,
  InvalidPropertyValue = 380,
  InvalidPicture = 481,
};

// A failure with its number and English description. Traps catch exactly this type.
class Failure : public std::exception {
 public:
  explicit Failure(FailureNumber number);
  Failure(std::int32_t number, std::string description);

  std::int32_t Number() const noexcept { return number_; }
  const std::string& Description() const noexcept { return description_; }
  const char* what() const noexcept override { return description_.c_str(); }

 private:
  std::int32_t number_;
  std::string description_;
};

// The catalogue's description of a failure number ("Application-defined or
// object-defined error" for a number the catalogue does not hold).
std::string DescriptionOf(std::int32_t number);

[[noreturn]] void Raise(FailureNumber number);

// Turns whatever is being thrown right now into a Failure: a Failure stays itself,
// std::bad_alloc becomes Out of memory, anything else an internal error. Call only
// inside a catch block.
Failure CurrentFailure();

}  // namespace vistrama
