#include "runtime/failure.h"

#include <array>
#include <new>
#include <utility>

namespace vistrama {
namespace {

struct CatalogueEntry {
  FailureNumber number;
  const char* description;
};

constexpr std::array kCatalogue{
    CatalogueEntry{FailureNumber::InvalidProcedureCall, "Invalid procedure call or argument"},
    CatalogueEntry{FailureNumber::Overflow, "Overflow"},
    CatalogueEntry{FailureNumber::OutOfMemory, "Out of memory"},
    CatalogueEntry{FailureNumber::SubscriptOutOfRange, "Subscript out of range"},
    CatalogueEntry{FailureNumber::DivisionByZero, "Division by zero"},
    CatalogueEntry{FailureNumber::TypeMismatch, "Type mismatch"},
    CatalogueEntry{FailureNumber::InternalError, "Internal error"},
    CatalogueEntry{FailureNumber::BadFileNameOrNumber, "Bad file name or number"},
    CatalogueEntry{FailureNumber::FileNotFound, "File not found"},
    CatalogueEntry{FailureNumber::InputPastEndOfFile, "Input past end of file"},
    CatalogueEntry{FailureNumber::PermissionDenied, "Permission denied"},
    CatalogueEntry{FailureNumber::PathFileAccessError, "Path/File access error"},
    CatalogueEntry{FailureNumber::PathNotFound, "Path not found"},
    CatalogueEntry{FailureNumber::InvalidPropertyValue, "Invalid property value"},
    CatalogueEntry{FailureNumber::InvalidPicture, "Invalid picture"},
};

}  // namespace

Failure::Failure(FailureNumber number)
    : number_(static_cast<std::int32_t>(number)), description_(DescriptionOf(number_)) {}

Failure::Failure(std::int32_t number, std::string description)
    : number_(number), description_(std::move(description)) {}

std::string DescriptionOf(std::int32_t number) {
  for (const auto& entry : kCatalogue) {
    if (static_cast<std::int32_t>(entry.number) == number) return entry.description;
  }
  return "Application-defined or object-defined error";
}

void Raise(FailureNumber number) {
  throw Failure(number);
}

Failure CurrentFailure() {
  try {
    throw;
  } catch (const Failure& failure) {
    return failure;
  } catch (const std::bad_alloc&) {
    return Failure(FailureNumber::OutOfMemory);
  } catch (const std::exception&) {
    return Failure(FailureNumber::InternalError);
  }
}

}  // namespace vistrama
