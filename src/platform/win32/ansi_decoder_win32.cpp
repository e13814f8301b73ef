#include <windows.h>

#include <string>
#include <string_view>

#include "platform/ansi_decoder.h"

namespace vistrama {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

bool IsLeadByte(char byte) {
  return IsDBCSLeadByteEx(CP_ACP, static_cast<BYTE>(byte)) != 0;
}

// Appends the UTF-8 of whole characters in the ANSI code page; false when the code page
// does not define them.
bool AppendDefined(std::string_view bytes, std::string& utf8) {
  const int size = static_cast<int>(bytes.size());
  const int length =
      MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
  if (length <= 0) return false;
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), size, wide.data(), length);
  const int narrow =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  const std::size_t written = utf8.size();
  utf8.resize(written + static_cast<std::size_t>(narrow));
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, utf8.data() + written, narrow, nullptr,
                      nullptr);
  return true;
}

// One character at a time, so that only an undefined one becomes U+FFFD. A lead byte
// followed by a byte below 0x40, which no double-byte code page takes as a trail byte,
// stands alone, so that it never swallows a comma or a line end.
void AppendCharacters(std::string_view bytes, std::string& utf8) {
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t length = IsLeadByte(bytes[i]) && i + 1 < bytes.size() ? 2 : 1;
    if (length == 2 && static_cast<unsigned char>(bytes[i + 1]) < 0x40) length = 1;
    if (!AppendDefined(bytes.substr(i, length), utf8)) utf8 += kReplacementCharacter;
    i += length;
  }
}

// Where the last whole character ends: a lead byte at the very end waits for its trail.
std::size_t WholeCharactersEnd(std::string_view bytes) {
  std::size_t end = 0;
  while (end < bytes.size()) {
    if (!IsLeadByte(bytes[end])) {
      ++end;
    } else if (end + 1 < bytes.size()) {
      end += 2;
    } else {
      break;
    }
  }
  return end;
}

}  // namespace

struct AnsiDecoder::Converter {
  std::string cutOff;  // the lead byte of a character that the previous piece cut off
};

AnsiDecoder::AnsiDecoder() : converter_(std::make_unique<Converter>()) {}

AnsiDecoder::~AnsiDecoder() = default;

void AnsiDecoder::Decode(std::string_view bytes, std::string& utf8) {
  std::string joined = converter_->cutOff + std::string(bytes);
  const std::size_t end = WholeCharactersEnd(joined);
  converter_->cutOff = joined.substr(end);
  const std::string_view whole = std::string_view(joined).substr(0, end);
  if (!whole.empty() && !AppendDefined(whole, utf8)) AppendCharacters(whole, utf8);
}

void AnsiDecoder::Finish(std::string& utf8) {
  if (converter_->cutOff.empty()) return;
  utf8 += kReplacementCharacter;
  converter_->cutOff.clear();
}

}  // namespace vistrama
