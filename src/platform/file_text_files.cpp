#include "platform/file_text_files.h"

#include <cctype>
#include <string_view>

#include "platform/field_reader.h"
#include "platform/host_paths.h"
#include "platform/regular_file.h"
#include "runtime/failure.h"

namespace vistrama {
namespace {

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

std::string HostPathToOpen(const std::string& path, const PresentedPaths* presented) {
  if (presented != nullptr) {
    if (std::optional<std::string> hostPath = presented->HostPathOf(path)) return *hostPath;
  }
  if (!IsAcceptableName(path)) Raise(FailureNumber::BadFileNameOrNumber);
  return ToHostPath(path);
}

}  // namespace

std::unique_ptr<SequentialInput> FileTextFiles::OpenForInput(const std::string& path) {
  return std::make_unique<FieldReader>(OpenRegularFile(HostPathToOpen(path, presented_)));
}

}  // namespace vistrama
