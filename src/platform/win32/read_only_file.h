#pragma once

#include <windows.h>

#include <string>

namespace vistrama {

// A file open for reading, closed when it goes: a picture or an index file. Only a file
// on a disk opens, never a pipe or a device that could hold the show up.
class ReadOnlyFile {
 public:
  // Raises File not found, Path not found, Permission denied, Bad file name or number or
  // Path/File access error (a folder, a device) for a file that cannot be opened.
  explicit ReadOnlyFile(const std::wstring& path);
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  HANDLE Handle() const { return handle_; }
  bool IsEmpty() const;

 private:
  HANDLE handle_;
};

}  // namespace vistrama
