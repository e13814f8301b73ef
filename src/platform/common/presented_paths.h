#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vistrama {

// Host paths that the platform handed to the show in the Windows view (host_paths.h),
// remembered with the view: the command line's file and the program's folder. The view
// of a Linux path is not always a way back to it: a name may hold a backslash, a colon,
// a question mark or a double quote, which the Windows view reads differently or
// refuses. So the file the user named, and the files the show names in the program's
// folder, are opened through the real path whenever the show's text starts from what it
// was handed.
class PresentedPaths {
 public:
  // The Windows view of `hostPath`, remembered.
  std::string Present(const std::string& hostPath);

  // Where `windowsText` leads from a presented path: the host path presented as exactly
  // that text (with an empty rest), or the host folder whose view begins the text up to
  // a backslash, with the rest of the text after that backslash.
  struct Place {
    std::string hostPath;
    std::string rest;
  };
  std::optional<Place> Find(std::string_view windowsText) const;

 private:
  std::vector<std::pair<std::string, std::string>> presented_;  // view, host path
};

}  // namespace vistrama
