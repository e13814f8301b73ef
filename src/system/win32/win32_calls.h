#pragma once

#include <cstdint>
#include <string>

// The Windows registry and drive calls with the program's own handle type, in their wide
// forms: every text is the program's UTF-8. This header stays free of <windows.h>, whose
// macros (HKEY_CLASSES_ROOT, REG_SZ, DRIVE_FIXED ...) would clash with the names of mdlAPI.
namespace vistrama::winapi {

std::int32_t OpenRegistryKey(std::uintptr_t key, const std::string& subKey, std::uintptr_t& result);
std::int32_t CreateRegistryKey(std::uintptr_t key, const std::string& subKey,
                               std::uintptr_t& result);
// A REG_SZ value is UTF-8 with its NUL; it is stored as UTF-16.
std::int32_t SetRegistryValue(std::uintptr_t key, const std::string& valueName,
                              std::uint32_t reserved, std::uint32_t type, const void* data,
                              std::uint32_t byteCount);
std::int32_t DriveTypeOfRoot(const std::string& rootPathName);

}  // namespace vistrama::winapi
