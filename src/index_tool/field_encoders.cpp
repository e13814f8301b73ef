#include "index_tool/field_encoders.h"

#include <cerrno>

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
  std::string big5(utf8.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t inLeft = utf8.size();
  char* out = big5.data();
  std::size_t outLeft = big5.size();
  if (iconv(handle.Get(), &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) {
    throw IndexToolError("\u201C" + std::string(FirstCharacter(std::string_view(in, inLeft))) +
                         "\u201D cannot be written in Big5");
  }
  big5.resize(big5.size() - outLeft);
  return big5;
}

}  // namespace vistrama::index_tool
