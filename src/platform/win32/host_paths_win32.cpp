#include "platform/host_paths.h"

namespace vistrama {

// Windows takes the show's paths as they are.
std::string ToHostPath(std::string_view windowsPath) {
  return std::string(windowsPath);
}

std::string ToWindowsView(std::string_view hostPath) {
  return std::string(hostPath);
}

std::string ToHostPathUnder(const std::string& hostFolder, std::string_view windowsRelative) {
  if (hostFolder.ends_with('\\')) return hostFolder + std::string(windowsRelative);
  return hostFolder + "\\" + std::string(windowsRelative);
}

}  // namespace vistrama
