#include "index_tool/field_encoders.h"

#include "index_tool/index_writer.h"
#include "index_tool/name_checks.h"
#include "index_tool/utf8_steps.h"
#include "platform/code_page.h"
#include "platform/posix/iconv_handle.h"

namespace vistrama::index_tool {
namespace {

// The character of `utf8` that Big5 does not give back as itself: one it lacks, or one
// that shares its Big5 code with another character, which the show would read instead.
std::string_view FirstLostCharacter(std::string_view utf8) {
  IconvHandle handle(kAnsiCodePage, "UTF-8");
  while (!utf8.empty()) {
    const std::size_t length = CharacterLength(utf8);
    std::string_view character = utf8.substr(0, length == 0 ? 1 : length);
    std::string_view in = character;
    std::string big5;
    handle.Reset();
    if (length == 0 || handle.Convert(in, big5, 2) != IconvHandle::Stop::AtEnd ||
        AnsiToUtf8(big5) != character) {
      return character;
    }
    utf8.remove_prefix(length);
  }
  return {};
}

// Text that is not UTF-8 would change the encoding the show reads the whole file in, and a
// Ctrl-Z would end the file for it: neither may reach the file, whatever the field.
void CheckText(std::string_view utf8) {
  for (std::size_t at = 0; at < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[at]);
    const std::size_t length = CharacterLength(utf8.substr(at));
    if (length == 0) throw IndexToolError("the text is not valid UTF-8");
    if (c < 0x20 || c == 0x7F) {
      throw IndexToolError("the text holds the control character " + Printable(utf8.substr(at, 1)));
    }
    at += length;
  }
}

}  // namespace

std::string AsUtf8(std::string_view utf8) {
  CheckText(utf8);
  return std::string(utf8);
}

std::string AsBig5(std::string_view utf8) {
  CheckText(utf8);
  IconvHandle handle(kAnsiCodePage, "UTF-8");
  std::string big5;
  std::string_view in = utf8;
  if (handle.Convert(in, big5, 2) != IconvHandle::Stop::AtEnd || AnsiToUtf8(big5) != utf8) {
    throw IndexToolError("\u201C" + std::string(FirstLostCharacter(utf8)) +
                         "\u201D cannot be written in Big5");
  }
  return big5;
}

}  // namespace vistrama::index_tool
