#include "platform/host_paths.h"

namespace vistrama {

// Windows takes the show's paths as they are.
std::string ToHostPath(std::string_view windowsPath) {
  return std::string(windowsPath);
}

std::string ToWindowsView(std::string_view hostPath) {
  return std::string(hostPath);
}

}  // namespace vistrama
