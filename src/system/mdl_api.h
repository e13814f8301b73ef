#pragma once

#include <cstdint>
#include <string>

// The operating-system calls that file type registration makes. Every text argument is in
// the system's ANSI code page, unless the system takes the program's own UTF-8 text.
namespace vistrama::mdlAPI {

using HKEY = std::uintptr_t;
inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;

inline constexpr std::int32_t ERROR_SUCCESS = 0;
inline constexpr std::int32_t ERROR_FILE_NOT_FOUND = 2;
inline constexpr std::int32_t ERROR_ACCESS_DENIED = 5;
inline constexpr std::int32_t ERROR_INVALID_HANDLE = 6;
inline constexpr std::int32_t ERROR_INVALID_PARAMETER = 87;
inline constexpr std::int32_t ERROR_BAD_PATHNAME = 161;
inline constexpr std::int32_t ERROR_KEY_DELETED = 1018;

inline constexpr std::int32_t REG_SZ = 1;
inline constexpr std::int32_t REG_EXPAND_SZ = 2;
inline constexpr std::int32_t REG_BINARY = 3;

inline constexpr std::int32_t DRIVE_UNKNOWN = 0;
inline constexpr std::int32_t DRIVE_NO_ROOT_DIR = 1;
inline constexpr std::int32_t DRIVE_REMOVABLE = 2;
inline constexpr std::int32_t DRIVE_FIXED = 3;
inline constexpr std::int32_t DRIVE_REMOTE = 4;
inline constexpr std::int32_t DRIVE_CDROM = 5;
inline constexpr std::int32_t DRIVE_RAMDISK = 6;

class Api {
 public:
  virtual ~Api() = default;
  virtual std::int32_t RegOpenKeyA(HKEY key, const std::string& subKey, HKEY& result) = 0;
  virtual std::int32_t RegCreateKeyA(HKEY key, const std::string& subKey, HKEY& result) = 0;
  // Writes `byteCount` bytes from `data` (a REG_SZ value's count includes its NUL).
  virtual std::int32_t RegSetValueExA(HKEY key, const std::string& valueName, std::int32_t reserved,
                                      std::int32_t type, const void* data,
                                      std::int32_t byteCount) = 0;
  virtual std::int32_t GetDriveTypeA(const std::string& rootPathName) = 0;
  // A registry that holds Unicode (Windows) takes names and REG_SZ data as UTF-8, with a
  // NUL counted in a text's byte count: a folder named outside the ANSI code page then
  // still names the program, where ANSI would turn its characters into "?".
  virtual bool TakesUtf8() const { return false; }
};

}  // namespace vistrama::mdlAPI
