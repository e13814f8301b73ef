#include "index_tool/name_checks.h"

#include <cstdio>

#include "index_tool/utf8_steps.h"

namespace vistrama::index_tool {
namespace {

bool IsControl(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

std::string Hex(unsigned char c) {
  char text[5];
  std::snprintf(text, sizeof text, "\\x%02X", c);
  return text;
}

}  // namespace

std::optional<std::string> UnwritableName(std::string_view name) {
  for (std::size_t at = 0; at < name.size();) {
    const auto c = static_cast<unsigned char>(name[at]);
    const std::size_t length = CharacterLength(name.substr(at));
    if (length == 0) {
      return "the name is not valid UTF-8 (byte " + Hex(c) +
             "), so the show would read the index file in another encoding";
    }
    if (c == '\\') return "the name holds a backslash, which the show reads as a folder separator";
    if (IsControl(c)) return "the name holds the control character " + Hex(c);
    at += length;
  }
  return std::nullopt;
}

std::string Printable(std::string_view path) {
  std::string shown;
  for (std::size_t at = 0; at < path.size();) {
    const auto c = static_cast<unsigned char>(path[at]);
    const std::size_t length = CharacterLength(path.substr(at));
    if (length == 0 || IsControl(c)) {
      shown += Hex(c);
      ++at;
    } else {
      shown.append(path.substr(at, length));
      at += length;
    }
  }
  return shown;
}

}  // namespace vistrama::index_tool
