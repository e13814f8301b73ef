#pragma once

#include <windows.h>

#include <string>

namespace vistrama {

// A picture file open for reading, closed when it goes.
class PictureFile {
 public:
  // Raises File not found, Path not found, Permission denied, Bad file name or number or
  // Path/File access error (a folder, a device) for a file that cannot be opened.
  explicit PictureFile(const std::wstring& path);
  ~PictureFile();
  PictureFile(const PictureFile&) = delete;
  PictureFile& operator=(const PictureFile&) = delete;

  HANDLE Handle() const { return handle_; }
  bool IsEmpty() const;

 private:
  HANDLE handle_;
};

}  // namespace vistrama
