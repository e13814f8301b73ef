#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace vistrama::testing {

inline bool ProgramInstalled(const std::string& name) {
  const char* path = getenv("PATH");
  std::string folders = path == nullptr ? "/usr/bin:/bin" : path;
  for (std::size_t start = 0; start <= folders.size();) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    if (access((folders.substr(start, end - start) + "/" + name).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// The first line that a command prints, run without any desktop session in its
// environment so that the freedesktop tools take their generic paths; nothing when it
// fails.
inline std::optional<std::string> FirstLineOf(const std::vector<std::string>& command) {
  std::string line =
      "env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION"
      " -u GNOME_DESKTOP_SESSION_ID -u DISPLAY -u WAYLAND_DISPLAY";
  for (const std::string& word : command) line += " '" + word + "'";
  FILE* pipe = popen((line + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string output;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  if (pclose(pipe) != 0) return std::nullopt;
  return output.substr(0, output.find('\n'));
}

}  // namespace vistrama::testing
