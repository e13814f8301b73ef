#include "runtime/text.h"

namespace vistrama {
namespace {

bool IsContinuationByte(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// Byte offset where the character after the one starting at `offset` begins.
std::size_t NextCharStart(std::string_view text, std::size_t offset) {
  ++offset;
  while (offset < text.size() && IsContinuationByte(text[offset])) ++offset;
  return offset;
}

std::size_t LastCharStart(std::string_view text) {
  std::size_t offset = text.size() - 1;
  while (offset > 0 && IsContinuationByte(text[offset])) --offset;
  return offset;
}

}  // namespace

std::string_view FirstChars(std::string_view text, std::size_t count) {
  std::size_t end = 0;
  for (std::size_t i = 0; i < count && end < text.size(); ++i) end = NextCharStart(text, end);
  return text.substr(0, end);
}

std::string_view CharAt(std::string_view text, std::size_t position) {
  if (position == 0) return {};
  const std::size_t start = FirstChars(text, position - 1).size();
  if (start >= text.size()) return {};
  return text.substr(start, NextCharStart(text, start) - start);
}

std::string_view LastChar(std::string_view text) {
  if (text.empty()) return {};
  return text.substr(LastCharStart(text));
}

std::string_view WithoutFirstAndLastChar(std::string_view text) {
  if (text.empty()) return {};
  const std::size_t start = NextCharStart(text, 0);
  if (start >= text.size()) return {};
  return text.substr(start, LastCharStart(text) - start);
}

}  // namespace vistrama
