#include "platform/common/presented_paths.h"

#include <algorithm>

#include "platform/host_paths.h"

namespace vistrama {

std::string PresentedPaths::Present(const std::string& hostPath) {
  std::string view = ToWindowsView(hostPath);
  const std::pair<std::string, std::string> entry(view, hostPath);
  if (std::find(presented_.begin(), presented_.end(), entry) == presented_.end()) {
    presented_.push_back(entry);
  }
  return view;
}

std::optional<PresentedPaths::Place> PresentedPaths::Find(std::string_view windowsText) const {
  for (const auto& [view, hostPath] : presented_) {
    if (view == windowsText) return Place{hostPath, ""};
  }
  // The longest folder first, should one presented folder hold another.
  std::optional<Place> found;
  std::size_t foundLength = 0;
  for (const auto& [view, hostPath] : presented_) {
    const std::size_t length = view.ends_with('\\') ? view.size() : view.size() + 1;
    if (length <= foundLength || windowsText.size() <= length || !windowsText.starts_with(view) ||
        windowsText[length - 1] != '\\') {
      continue;
    }
    found = Place{hostPath, std::string(windowsText.substr(length))};
    foundLength = length;
  }
  return found;
}

}  // namespace vistrama
