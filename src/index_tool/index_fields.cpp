#include "index_tool/index_fields.h"

namespace vistrama::index_tool {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

bool ReadsBackUnquoted(std::string_view value) {
  if (value.empty()) return true;
  if (IsBlank(value.front()) || IsBlank(value.back()) || value.front() == '"') return false;
  return value.find_first_of(",\r\n") == std::string_view::npos;
}

}  // namespace

std::optional<std::string> FieldText(std::string_view value) {
  if (ReadsBackUnquoted(value)) return std::string(value);
  if (value.find('"') != std::string_view::npos) return std::nullopt;
  return "\"" + std::string(value) + "\"";
}

std::string WithTypographicQuotes(std::string_view value) {
  std::string text;
  bool opening = true;
  for (const char c : value) {
    if (c != '"') {
      text += c;
      continue;
    }
    text += opening ? "\u201C" : "\u201D";
    opening = !opening;
  }
  return text;
}

}  // namespace vistrama::index_tool
