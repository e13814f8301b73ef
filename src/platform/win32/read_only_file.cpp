#include "platform/win32/read_only_file.h"

#include "runtime/failure.h"

namespace vistrama {
namespace {

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

FailureNumber OpenFailure(DWORD error, const std::wstring& path) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return FailureNumber::FileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
      return FailureNumber::PathNotFound;
    case ERROR_ACCESS_DENIED:
      return IsFolder(path) ? FailureNumber::PathFileAccessError : FailureNumber::PermissionDenied;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return FailureNumber::BadFileNameOrNumber;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return FailureNumber::OutOfMemory;
    default:
      return FailureNumber::PathFileAccessError;
  }
}

}  // namespace

// Another program may hold the file open for writing or deleting (an editor, a sync
// client); reading it alongside is what Notepad does, and a file that changes meanwhile is
// read as it is.
ReadOnlyFile::ReadOnlyFile(const std::wstring& path)
    : handle_(CreateFileW(path.c_str(), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {
  if (handle_ == INVALID_HANDLE_VALUE) Raise(OpenFailure(GetLastError(), path));
  if (GetFileType(handle_) != FILE_TYPE_DISK) {
    CloseHandle(handle_);
    Raise(FailureNumber::PathFileAccessError);
  }
}

ReadOnlyFile::~ReadOnlyFile() {
  CloseHandle(handle_);
}

bool ReadOnlyFile::IsEmpty() const {
  LARGE_INTEGER size{};
  return GetFileSizeEx(handle_, &size) && size.QuadPart == 0;
}

}  // namespace vistrama
