#pragma once

#include <optional>
#include <string>
#include <string_view>

// How a value is written as one field of an index file so that the show's field reader
// gives it back exactly. The reader takes a field that starts with a double quote (after
// blanks) as quoted: it keeps everything up to the next double quote, commas and line
// ends included. Any other field runs to the next comma or line end and loses the
// blanks around it.
namespace vistrama::index_tool {

// The field as written: unquoted when that reads back the same, else in double quotes.
// Nothing when no field reads back as the value: a double quote together with a comma,
// a line end, blanks at either end, or at the start.
std::optional<std::string> FieldText(std::string_view value);

// The value with each straight double quote replaced by a typographic one, “ and ” in
// turn, which every field can hold.
std::string WithTypographicQuotes(std::string_view value);

}  // namespace vistrama::index_tool
