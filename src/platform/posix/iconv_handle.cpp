#include "platform/posix/iconv_handle.h"

#include <cerrno>

#include "runtime/failure.h"

namespace vistrama {

IconvHandle::IconvHandle(const char* to, const char* from) : handle_(iconv_open(to, from)) {
  if (handle_ == reinterpret_cast<iconv_t>(-1)) Raise(FailureNumber::InternalError);
}

IconvHandle::~IconvHandle() {
  iconv_close(handle_);
}

IconvHandle::Stop IconvHandle::Convert(std::string_view& in, std::string& out,
                                       std::size_t outPerIn) {
  char* next = const_cast<char*>(in.data());
  std::size_t inLeft = in.size();
  while (inLeft > 0) {
    const std::size_t written = out.size();
    out.resize(written + inLeft * outPerIn + 4);
    char* end = out.data() + written;
    std::size_t outLeft = out.size() - written;
    const std::size_t result = iconv(handle_, &next, &inLeft, &end, &outLeft);
    const int error = errno;
    out.resize(static_cast<std::size_t>(end - out.data()));
    in = std::string_view(next, inLeft);
    if (result != static_cast<std::size_t>(-1) || error == E2BIG) continue;
    return error == EINVAL ? Stop::CutOff : Stop::Undefined;
  }
  return Stop::AtEnd;
}

void IconvHandle::Reset() {
  iconv(handle_, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace vistrama
