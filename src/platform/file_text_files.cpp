#include "platform/file_text_files.h"

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/byte_source.h"
#include "platform/field_reader.h"
#include "platform/host_paths.h"
#include "runtime/failure.h"

namespace vistrama {
namespace {

namespace fs = std::filesystem;

// Whether a Windows file system would take `path` as a name: no control characters, none
// of " < > | * ?, and a colon only after a drive letter.
bool IsAcceptableName(std::string_view path) {
  if (path.empty()) return false;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
    if (c < 0x20 ||
        std::string_view("\"<>|*?").find(static_cast<char>(c)) != std::string_view::npos) {
      return false;
    }
    if (c == ':' && !(i == 1 && std::isalpha(static_cast<unsigned char>(path[0])))) return false;
  }
  return true;
}

// std::filesystem takes a narrow string in the system's code page on Windows; the text
// here is UTF-8 everywhere.
fs::path ToFsPath(const std::string& hostPath) {
  return fs::path(std::u8string(hostPath.begin(), hostPath.end()));
}

// The failure for a file that would not open, by the system's error number.
[[noreturn]] void RaiseOpenFailure(const fs::path& path, int error) {
  switch (error) {
    case ENOENT: {
      const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
      std::error_code ignored;
      Raise(fs::is_directory(folder, ignored) ? FailureNumber::FileNotFound
                                              : FailureNumber::PathNotFound);
    }
    case ENOTDIR:
      Raise(FailureNumber::PathNotFound);
    case EACCES:
    case EPERM:
      Raise(FailureNumber::PermissionDenied);
    case ENAMETOOLONG:
    case EINVAL:
      Raise(FailureNumber::BadFileNameOrNumber);
    default:
      Raise(FailureNumber::PathFileAccessError);
  }
}

class FileByteSource final : public ByteSource {
 public:
  explicit FileByteSource(const fs::path& path) {
    errno = 0;
    stream_.open(path, std::ios::binary);
    if (!stream_.is_open()) RaiseOpenFailure(path, errno);
  }

  std::size_t Read(char* buffer, std::size_t size) override {
    stream_.read(buffer, static_cast<std::streamsize>(size));
    if (stream_.bad()) Raise(FailureNumber::PathFileAccessError);
    return static_cast<std::size_t>(stream_.gcount());
  }

  void Rewind() override {
    stream_.clear();
    if (!stream_.seekg(0)) Raise(FailureNumber::PathFileAccessError);
  }

 private:
  std::ifstream stream_;
};

}  // namespace

std::unique_ptr<SequentialInput> FileTextFiles::OpenForInput(const std::string& path) {
  if (!IsAcceptableName(path)) Raise(FailureNumber::BadFileNameOrNumber);
  const fs::path hostPath = ToFsPath(ToHostPath(path));
  std::error_code error;
  if (fs::is_directory(hostPath, error)) Raise(FailureNumber::PathFileAccessError);
  return std::make_unique<FieldReader>(std::make_unique<FileByteSource>(hostPath));
}

}  // namespace vistrama
