#pragma once

#include <iconv.h>

namespace vistrama {

// The ANSI code page of the program on POSIX systems, by its iconv name.
inline constexpr const char* kAnsiCodePage = "CP950";

// An open iconv conversion, closed with its owner.
class IconvHandle {
 public:
  // Raises InternalError when the system has no such conversion.
  IconvHandle(const char* to, const char* from);
  ~IconvHandle();
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;

  iconv_t Get() const { return handle_; }

  // Forgets any shift state after a byte sequence has been skipped.
  void Reset();

 private:
  iconv_t handle_;
};

}  // namespace vistrama
