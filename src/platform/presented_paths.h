#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vistrama {

// Host paths that the platform handed to the show in the Windows view (host_paths.h),
// remembered with the view. The view of a Linux path is not always a way back to it: a
// name may hold a backslash, a colon, a question mark or a double quote, which the
// Windows view reads differently or refuses. The file the user named is opened through
// the path itself whenever the show asks for exactly the text it was handed.
class PresentedPaths {
 public:
  // The Windows view of `hostPath`, remembered.
  std::string Present(const std::string& hostPath);

  // The host path that was presented as exactly `windowsText`, if any.
  std::optional<std::string> HostPathOf(std::string_view windowsText) const;

 private:
  std::vector<std::pair<std::string, std::string>> presented_;  // view, host path
};

}  // namespace vistrama
