#include "index_tool/field_encoders.h"

#include "index_tool/index_writer.h"
#include "platform/posix/iconv_handle.h"

namespace vistrama::index_tool {
namespace {

// The UTF-8 character at the start of `text`.
std::string_view FirstCharacter(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text.front());
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return text.substr(0, length);
}

}  // namespace

std::string AsUtf8(std::string_view utf8) {
  return std::string(utf8);
}

std::string AsBig5(std::string_view utf8) {
  IconvHandle handle(kAnsiCodePage, "UTF-8");
  std::string big5;
  if (handle.Convert(utf8, big5, 2) != IconvHandle::Stop::AtEnd) {
    throw IndexToolError("\u201C" + std::string(FirstCharacter(utf8)) +
                         "\u201D cannot be written in Big5");
  }
  return big5;
}

}  // namespace vistrama::index_tool
