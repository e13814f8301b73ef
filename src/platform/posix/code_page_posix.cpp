#include <string>

#include "platform/ansi_decoder.h"
#include "platform/code_page.h"
#include "platform/posix/iconv_handle.h"

namespace vistrama {
namespace {

// The length of the UTF-8 character at the start of `bytes`, or 1 when no whole
// character stands there, so that a character the code page lacks is skipped whole and a
// stray byte alone.
std::size_t CharacterLength(const char* bytes, std::size_t size) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (length > size) return 1;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

}  // namespace

std::string AnsiToUtf8(std::string_view ansi) {
  AnsiDecoder decoder;
  std::string utf8;
  decoder.Decode(ansi, utf8);
  decoder.Finish(utf8);
  return utf8;
}

std::string Utf8ToAnsi(std::string_view utf8) {
  IconvHandle handle(kAnsiCodePage, "UTF-8");
  std::string ansi;
  while (true) {
    const IconvHandle::Stop stop = handle.Convert(utf8, ansi, 2);
    if (stop == IconvHandle::Stop::AtEnd) return ansi;
    ansi += '?';
    utf8.remove_prefix(stop == IconvHandle::Stop::CutOff
                           ? utf8.size()
                           : CharacterLength(utf8.data(), utf8.size()));
    handle.Reset();
  }
}

}  // namespace vistrama
