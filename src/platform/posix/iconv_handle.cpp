#include "platform/posix/iconv_handle.h"

#include "runtime/failure.h"

namespace vistrama {

IconvHandle::IconvHandle(const char* to, const char* from) : handle_(iconv_open(to, from)) {
  if (handle_ == reinterpret_cast<iconv_t>(-1)) Raise(FailureNumber::InternalError);
}

IconvHandle::~IconvHandle() {
  iconv_close(handle_);
}

void IconvHandle::Reset() {
  iconv(handle_, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace vistrama
