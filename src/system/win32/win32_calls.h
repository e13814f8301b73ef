#pragma once

#include <cstdint>

// The Windows registry and drive calls with the program's own handle type. This header
// stays free of <windows.h>, whose macros (HKEY_CLASSES_ROOT, REG_SZ, DRIVE_FIXED ...)
// would clash with the names of mdlAPI.
namespace vistrama::winapi {

std::int32_t OpenRegistryKey(std::uintptr_t key, const char* subKey, std::uintptr_t& result);
std::int32_t CreateRegistryKey(std::uintptr_t key, const char* subKey, std::uintptr_t& result);
std::int32_t SetRegistryValue(std::uintptr_t key, const char* valueName, std::uint32_t reserved,
                              std::uint32_t type, const void* data, std::uint32_t byteCount);
std::int32_t DriveTypeOfRoot(const char* rootPathName);

}  // namespace vistrama::winapi
