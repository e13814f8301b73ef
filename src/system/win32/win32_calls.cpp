#include "system/win32/win32_calls.h"

#include <windows.h>

#include <shlobj.h>

#include <map>
#include <string>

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

// Keys of the user's classes and their twins in the classes root, on a system whose
// classes root does not show the user's classes (Wine): its shell looks only there.
std::map<HKEY, HKEY>& Twins() {
  static std::map<HKEY, HKEY> twins;
  return twins;
}

bool ClassesRootShows(const char* subKey) {
  HKEY shown = nullptr;
  if (::RegOpenKeyA(HKEY_CLASSES_ROOT, subKey, &shown) != ERROR_SUCCESS) return false;
  RegCloseKey(shown);
  return true;
}

}  // namespace

std::int32_t OpenRegistryKey(std::uintptr_t key, const char* subKey, std::uintptr_t& result) {
  HKEY opened = nullptr;
  const LONG status = ::RegOpenKeyA(ToWin32(key), subKey, &opened);
  if (status == ERROR_SUCCESS) result = FromWin32(opened);
  return status;
}

// Since Vista a process without elevation cannot create keys in the machine's classes,
// where a new key under HKEY_CLASSES_ROOT would go; the user's own classes take the same
// keys and reach the same merged view, which every other call keeps reading.
std::int32_t CreateRegistryKey(std::uintptr_t key, const char* subKey, std::uintptr_t& result) {
  HKEY created = nullptr;
  LONG status = 0;
  if (IsClassesRoot(key)) {
    const std::string userClasses = std::string("Software\\Classes\\") + subKey;
    status = ::RegCreateKeyA(HKEY_CURRENT_USER, userClasses.c_str(), &created);
    HKEY twin = nullptr;
    if (status == ERROR_SUCCESS && !ClassesRootShows(subKey) &&
        ::RegCreateKeyA(HKEY_CLASSES_ROOT, subKey, &twin) == ERROR_SUCCESS) {
      Twins()[created] = twin;
    }
  } else {
    status = ::RegCreateKeyA(ToWin32(key), subKey, &created);
  }
  if (status == ERROR_SUCCESS) result = FromWin32(created);
  return status;
}

std::int32_t SetRegistryValue(std::uintptr_t key, const char* valueName, std::uint32_t reserved,
                              std::uint32_t type, const void* data, std::uint32_t byteCount) {
  const LONG status = ::RegSetValueExA(ToWin32(key), valueName, reserved, type,
                                       static_cast<const BYTE*>(data), byteCount);
  const auto twin = Twins().find(ToWin32(key));
  if (status == ERROR_SUCCESS && twin != Twins().end()) {
    ::RegSetValueExA(twin->second, valueName, reserved, type, static_cast<const BYTE*>(data),
                     byteCount);
  }
  // Explorer caches what each file type opens with and shows; any value may change that.
  if (status == ERROR_SUCCESS) SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
  return status;
}

std::int32_t DriveTypeOfRoot(const char* rootPathName) {
  return static_cast<std::int32_t>(::GetDriveTypeA(rootPathName));
}

}  // namespace vistrama::winapi
