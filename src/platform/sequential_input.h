#pragma once

#include <memory>
#include <string>

namespace vistrama {

// Sequential reading of comma-separated, optionally quoted text fields from one open
// file. Fields come out as UTF-8 whatever the file's code page.
class SequentialInput {
 public:
  virtual ~SequentialInput() = default;

  // The next field. Raises InputPastEndOfFile when no data is left.
  virtual std::string ReadField() = 0;

  // Whether only the end of the file is left (trailing blank lines and white space,
  // and everything after a Ctrl-Z, count as the end).
  virtual bool AtEndOfFile() = 0;
};

// Opens files by their Windows-form path.
class TextFiles {
 public:
  virtual ~TextFiles() = default;

  // Raises FileNotFound, PathNotFound, PermissionDenied, PathFileAccessError (anything that is not
  // a regular file) or BadFileNameOrNumber (a name no file system accepts).
  virtual std::unique_ptr<SequentialInput> OpenForInput(const std::string& path) = 0;
};

}  // namespace vistrama
