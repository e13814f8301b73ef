#include "system/win32/registered_file_type.h"

#include <windows.h>

#include <optional>
#include <string_view>

namespace vistrama::winapi {
namespace {

// A REG_EXPAND_SZ command names its program through the environment (%ProgramFiles%).
std::wstring Expanded(const std::wstring& text) {
  const DWORD size = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
  if (size == 0) return text;
  std::wstring expanded(size, L'\0');
  const DWORD written = ExpandEnvironmentStringsW(text.c_str(), expanded.data(), size);
  if (written == 0 || written > size) return text;
  expanded.resize(written - 1);
  return expanded;
}

std::optional<std::wstring> DefaultText(const std::wstring& key) {
  HKEY handle = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  DWORD type = 0;
  DWORD size = 0;
  std::optional<std::wstring> text;
  if (RegQueryValueExW(handle, nullptr, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ)) {
    std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    if (RegQueryValueExW(handle, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                         &size) == ERROR_SUCCESS) {
      data.resize(wcsnlen(data.c_str(), size / sizeof(wchar_t)));
      text = type == REG_EXPAND_SZ ? Expanded(data) : data;
    }
  }
  RegCloseKey(handle);
  return text;
}

bool IsProgram(const std::wstring& name) {
  if (name.empty()) return false;
  wchar_t found[MAX_PATH * 4];
  const DWORD length = SearchPathW(nullptr, name.c_str(), L".exe", MAX_PATH * 4, found, nullptr);
  if (length == 0 || length >= MAX_PATH * 4) return false;
  const DWORD attributes = GetFileAttributesW(found);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// A quoted program ends at its closing quote; an unquoted one at a blank, and, as the
// shell tries them, at any later blank that leaves the path of an existing file.
bool StartsProgram(std::wstring_view command) {
  const std::size_t start = command.find_first_not_of(L" \t");
  if (start == std::wstring_view::npos) return false;
  command.remove_prefix(start);
  if (command.front() == L'"') {
    const std::size_t close = command.find(L'"', 1);
    return close != std::wstring_view::npos &&
           IsProgram(std::wstring(command.substr(1, close - 1)));
  }
  for (std::size_t end = command.find(L' ');; end = command.find(L' ', end + 1)) {
    if (IsProgram(std::wstring(command.substr(0, end)))) return true;
    if (end == std::wstring_view::npos) return false;
  }
}

}  // namespace

bool FileTypeOpensProgram(const std::wstring& extension) {
  const std::optional<std::wstring> type = DefaultText(extension);
  if (!type || type->empty()) return false;
  const std::optional<std::wstring> icon = DefaultText(*type + L"\\DefaultIcon");
  const std::optional<std::wstring> command = DefaultText(*type + L"\\shell\\open\\command");
  return icon && !icon->empty() && command && StartsProgram(*command);
}

}  // namespace vistrama::winapi
