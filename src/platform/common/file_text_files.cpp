#include "platform/common/file_text_files.h"

#include <cctype>
#include <optional>
#include <string_view>

#include "platform/common/field_reader.h"
#include "platform/host_paths.h"
#include "platform/regular_file.h"
#include "runtime/failure.h"

namespace vistrama {
namespace {

// Whether a Windows file system would take `path` as a name: no control characters, none
// of " < > | * ?, and a colon only after a drive letter (when the path may have one).
bool IsAcceptableName(std::string_view path, bool mayHaveDrive) {
  if (path.empty()) return false;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
    if (c < 0x20 ||
        std::string_view("\"<>|*?").find(static_cast<char>(c)) != std::string_view::npos) {
      return false;
    }
    if (c == ':' &&
        !(mayHaveDrive && i == 1 && std::isalpha(static_cast<unsigned char>(path[0])))) {
      return false;
    }
  }
  return true;
}

std::string HostPathToOpen(const std::string& path, const PresentedPaths* presented) {
  if (presented != nullptr) {
    if (const std::optional<PresentedPaths::Place> place = presented->Find(path)) {
      if (place->rest.empty()) return place->hostPath;
      if (!IsAcceptableName(place->rest, false)) Raise(FailureNumber::BadFileNameOrNumber);
      return ToHostPathUnder(place->hostPath, place->rest);
    }
  }
  if (!IsAcceptableName(path, true)) Raise(FailureNumber::BadFileNameOrNumber);
  return ToHostPath(path);
}

}  // namespace

std::unique_ptr<SequentialInput> FileTextFiles::OpenForInput(const std::string& path) {
  return std::make_unique<FieldReader>(OpenRegularFile(HostPathToOpen(path, presented_)));
}

}  // namespace vistrama
