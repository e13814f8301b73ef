#include "platform/presented_paths.h"

#include "platform/host_paths.h"

namespace vistrama {

std::string PresentedPaths::Present(const std::string& hostPath) {
  std::string view = ToWindowsView(hostPath);
  presented_.emplace_back(view, hostPath);
  return view;
}

std::optional<std::string> PresentedPaths::HostPathOf(std::string_view windowsText) const {
  for (const auto& [view, hostPath] : presented_) {
    if (view == windowsText) return hostPath;
  }
  return std::nullopt;
}

}  // namespace vistrama
