#include "system/win32/win32_calls.h"

#include <windows.h>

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

}  // namespace

std::int32_t OpenRegistryKey(std::uintptr_t key, const char* subKey, std::uintptr_t& result) {
  HKEY opened = nullptr;
  const LONG status = ::RegOpenKeyA(ToWin32(key), subKey, &opened);
  if (status == ERROR_SUCCESS) result = FromWin32(opened);
  return status;
}

std::int32_t CreateRegistryKey(std::uintptr_t key, const char* subKey, std::uintptr_t& result) {
  HKEY created = nullptr;
  const LONG status = ::RegCreateKeyA(ToWin32(key), subKey, &created);
  if (status == ERROR_SUCCESS) result = FromWin32(created);
  return status;
}

std::int32_t SetRegistryValue(std::uintptr_t key, const char* valueName, std::uint32_t reserved,
                              std::uint32_t type, const void* data, std::uint32_t byteCount) {
  return ::RegSetValueExA(ToWin32(key), valueName, reserved, type, static_cast<const BYTE*>(data),
                          byteCount);
}

std::int32_t DriveTypeOfRoot(const char* rootPathName) {
  return static_cast<std::int32_t>(::GetDriveTypeA(rootPathName));
}

}  // namespace vistrama::winapi
