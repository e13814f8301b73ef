#include "platform/regular_file.h"
#include "platform/win32/read_only_file.h"
#include "platform/win32/wide_text.h"
#include "runtime/failure.h"

namespace vistrama {
namespace {

class RegularFile final : public ByteSource {
 public:
  explicit RegularFile(const std::string& path) : file_(ToWide(path)) {}

  std::size_t Read(char* buffer, std::size_t size) override {
    const DWORD wanted = size > 1u << 30 ? DWORD{1} << 30 : static_cast<DWORD>(size);
    DWORD count = 0;
    if (!ReadFile(file_.Handle(), buffer, wanted, &count, nullptr)) {
      Raise(FailureNumber::PathFileAccessError);
    }
    return count;
  }

  void Rewind() override {
    if (!SetFilePointerEx(file_.Handle(), LARGE_INTEGER{}, nullptr, FILE_BEGIN)) {
      Raise(FailureNumber::PathFileAccessError);
    }
  }

 private:
  ReadOnlyFile file_;
};

}  // namespace

std::unique_ptr<ByteSource> OpenRegularFile(const std::string& hostPath) {
  return std::make_unique<RegularFile>(hostPath);
}

}  // namespace vistrama
