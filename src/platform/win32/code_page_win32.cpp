#include <windows.h>

#include <string>
#include <string_view>

#include "platform/code_page.h"

// The ANSI code page on Windows is the system's own (CP_ACP).
namespace vistrama {
namespace {

std::wstring Widen(UINT codePage, std::string_view bytes) {
  if (bytes.empty()) return {};
  const int size = static_cast<int>(bytes.size());
  const int length = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), size, wide.data(), length);
  return wide;
}

// A character that the code page cannot hold becomes "?", never a look-alike.
std::string Narrow(UINT codePage, std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const char* fallback = codePage == CP_UTF8 ? nullptr : "?";
  const int length =
      WideCharToMultiByte(codePage, flags, wide.data(), size, nullptr, 0, fallback, nullptr);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(codePage, flags, wide.data(), size, bytes.data(), length, fallback, nullptr);
  return bytes;
}

}  // namespace

std::string AnsiToUtf8(std::string_view ansi) {
  return Narrow(CP_UTF8, Widen(CP_ACP, ansi));
}

// Bytes that are no valid UTF-8 become U+FFFD on the way in, and so "?" in the code page.
std::string Utf8ToAnsi(std::string_view utf8) {
  return Narrow(CP_ACP, Widen(CP_UTF8, utf8));
}

}  // namespace vistrama
