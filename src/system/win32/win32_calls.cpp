#include "system/win32/win32_calls.h"

#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <map>
#include <string>

#include "platform/win32/wide_text.h"
#include "system/win32/registered_file_type.h"

namespace vistrama::winapi {
namespace {

// The predefined keys are 32-bit values (HKEY_CLASSES_ROOT is 0x80000000) that 64-bit
// Windows sign-extends; every other handle passes through as it is.
HKEY ToWin32(std::uintptr_t key) {
  constexpr std::uintptr_t kFirstPredefined = 0x80000000u;
  constexpr std::uintptr_t kPastPredefined = 0x80000100u;
  if (key >= kFirstPredefined && key < kPastPredefined) {
    const auto value = static_cast<LONG>(static_cast<DWORD>(key));
    return reinterpret_cast<HKEY>(static_cast<LONG_PTR>(value));
  }
  return reinterpret_cast<HKEY>(key);
}

std::uintptr_t FromWin32(HKEY key) {
  return reinterpret_cast<std::uintptr_t>(key);
}

bool IsClassesRoot(std::uintptr_t key) {
  return ToWin32(key) == HKEY_CLASSES_ROOT;
}

// Keys of the user's classes with their names in the classes root. A system whose
// classes root does not show the user's classes (Wine) gets each value there too, where
// its shell looks: the value that the classes root shows may be missing or, after a
// program was moved, an old one of its own.
std::map<HKEY, std::wstring>& ClassNames() {
  static std::map<HKEY, std::wstring> names;
  return names;
}

bool ClassesRootShows(const std::wstring& key, const std::wstring& name, DWORD type,
                      const BYTE* bytes, DWORD byteCount) {
  HKEY shown = nullptr;
  if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_QUERY_VALUE, &shown) !=
      ERROR_SUCCESS) {
    return false;
  }
  std::basic_string<BYTE> data(byteCount + 1, 0);
  DWORD shownType = 0;
  DWORD size = static_cast<DWORD>(data.size());
  const LONG status =
      ::RegQueryValueExW(shown, name.c_str(), nullptr, &shownType, data.data(), &size);
  RegCloseKey(shown);
  return status == ERROR_SUCCESS && shownType == type && size == byteCount &&
         std::equal(bytes, bytes + byteCount, data.data());
}

void ShowInClassesRoot(const std::wstring& key, const std::wstring& name, DWORD type,
                       const BYTE* bytes, DWORD byteCount) {
  if (ClassesRootShows(key, name, type, bytes, byteCount)) return;
  HKEY twin = nullptr;
  if (::RegCreateKeyW(HKEY_CLASSES_ROOT, key.c_str(), &twin) != ERROR_SUCCESS) return;
  ::RegSetValueExW(twin, name.c_str(), 0, type, bytes, byteCount);
  RegCloseKey(twin);
}

bool IsExtension(const std::wstring& subKey) {
  return subKey.starts_with(L'.') && subKey.find(L'\\') == std::wstring::npos;
}

}  // namespace

std::int32_t OpenRegistryKey(std::uintptr_t key, const std::string& subKey,
                             std::uintptr_t& result) {
  const std::wstring name = ToWide(subKey);
  HKEY opened = nullptr;
  const LONG status = ::RegOpenKeyW(ToWin32(key), name.c_str(), &opened);
  if (status != ERROR_SUCCESS) return status;
  if (IsClassesRoot(key) && IsExtension(name) && !FileTypeOpensProgram(name)) {
    RegCloseKey(opened);
    return ERROR_FILE_NOT_FOUND;
  }
  result = FromWin32(opened);
  return status;
}

// Since Vista a process without elevation cannot create keys in the machine's classes,
// where a new key under HKEY_CLASSES_ROOT would go; the user's own classes take the same
// keys and reach the same merged view, which every other call keeps reading.
std::int32_t CreateRegistryKey(std::uintptr_t key, const std::string& subKey,
                               std::uintptr_t& result) {
  const std::wstring name = ToWide(subKey);
  HKEY created = nullptr;
  LONG status = 0;
  if (IsClassesRoot(key)) {
    const std::wstring userClasses = L"Software\\Classes\\" + name;
    status = ::RegCreateKeyW(HKEY_CURRENT_USER, userClasses.c_str(), &created);
    if (status == ERROR_SUCCESS) ClassNames()[created] = name;
  } else {
    status = ::RegCreateKeyW(ToWin32(key), name.c_str(), &created);
  }
  if (status == ERROR_SUCCESS) result = FromWin32(created);
  return status;
}

std::int32_t SetRegistryValue(std::uintptr_t key, const std::string& valueName,
                              std::uint32_t reserved, std::uint32_t type, const void* data,
                              std::uint32_t byteCount) {
  const std::wstring name = ToWide(valueName);
  std::wstring text;
  const BYTE* bytes = static_cast<const BYTE*>(data);
  if ((type == REG_SZ || type == REG_EXPAND_SZ) && data != nullptr) {
    text = ToWide(std::string_view(static_cast<const char*>(data), byteCount));
    bytes = reinterpret_cast<const BYTE*>(text.data());
    byteCount = static_cast<std::uint32_t>(text.size() * sizeof(wchar_t));
  }
  const LONG status =
      ::RegSetValueExW(ToWin32(key), name.c_str(), reserved, type, bytes, byteCount);
  const auto className = ClassNames().find(ToWin32(key));
  if (status == ERROR_SUCCESS && className != ClassNames().end()) {
    ShowInClassesRoot(className->second, name, type, bytes, byteCount);
  }
  // Explorer caches what each file type opens with and shows; any value may change that.
  if (status == ERROR_SUCCESS) SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
  return status;
}

std::int32_t DriveTypeOfRoot(const std::string& rootPathName) {
  return static_cast<std::int32_t>(::GetDriveTypeW(ToWide(rootPathName).c_str()));
}

}  // namespace vistrama::winapi
