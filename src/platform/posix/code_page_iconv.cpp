#include <cerrno>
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
  char* in = const_cast<char*>(utf8.data());
  std::size_t inLeft = utf8.size();
  while (inLeft > 0) {
    const std::size_t written = ansi.size();
    ansi.resize(written + inLeft * 2 + 4);
    char* out = ansi.data() + written;
    std::size_t outLeft = ansi.size() - written;
    const std::size_t result = iconv(handle.Get(), &in, &inLeft, &out, &outLeft);
    const int error = errno;
    ansi.resize(static_cast<std::size_t>(out - ansi.data()));
    if (result != static_cast<std::size_t>(-1) || error == E2BIG) continue;
    ansi += '?';
    const std::size_t skipped = error == EINVAL ? inLeft : CharacterLength(in, inLeft);
    in += skipped;
    inLeft -= skipped;
    handle.Reset();
  }
  return ansi;
}

}  // namespace vistrama
