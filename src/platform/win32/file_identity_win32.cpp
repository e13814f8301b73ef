#include <windows.h>

#include "platform/file_identity.h"
#include "platform/win32/wide_text.h"

namespace vistrama {
namespace {

std::uint64_t Joined(DWORD high, DWORD low) {
  return (std::uint64_t{high} << 32) | low;
}

}  // namespace

std::optional<FileIdentity> FileIdentityOfHandle(std::intptr_t handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(reinterpret_cast<HANDLE>(handle), &info)) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber, Joined(info.nFileIndexHigh, info.nFileIndexLow),
                      Joined(info.nFileSizeHigh, info.nFileSizeLow),
                      static_cast<std::int64_t>(Joined(info.ftLastWriteTime.dwHighDateTime,
                                                       info.ftLastWriteTime.dwLowDateTime))};
}

// Opened for its attributes alone, sharing everything, so that asking never stands in the
// way of a program that writes, renames or deletes the file.
std::optional<FileIdentity> FileIdentityOfPath(const std::string& hostPath) {
  const HANDLE handle = CreateFileW(ToWide(hostPath).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<FileIdentity> identity =
      FileIdentityOfHandle(reinterpret_cast<std::intptr_t>(handle));
  CloseHandle(handle);
  return identity;
}

}  // namespace vistrama
