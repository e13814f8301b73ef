#pragma once

#include <iconv.h>

#include <cstddef>
#include <string>
#include <string_view>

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

  // Why a conversion stopped before the end of its input.
  enum class Stop { AtEnd, Undefined, CutOff };

  // Appends to `out` the conversion of `in` up to its end, or up to the first byte
  // sequence that the conversion does not define (Undefined) or that the end of `in` cuts
  // off (CutOff), and drops the converted bytes from the front of `in`. At most
  // `outPerIn` output bytes are expected for an input byte; more only costs a second
  // round.
  Stop Convert(std::string_view& in, std::string& out, std::size_t outPerIn);

  // Forgets any shift state after a byte sequence has been skipped.
  void Reset();

 private:
  iconv_t handle_;
};

}  // namespace vistrama
