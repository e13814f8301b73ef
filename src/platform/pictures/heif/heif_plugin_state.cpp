#include "platform/pictures/heif/heif_plugin_state.h"

#include <atomic>

namespace vistrama {
namespace {

// libheif's built-in decoders claim 100, and more for the one it prefers among several
// of a format; this stays above any of them.
constexpr int kPreferredPriority = 1000;

std::atomic<bool> preferred{true};
std::atomic<std::int64_t> frames{0};

}  // namespace

void PreferOwnHeifPlugins(bool prefer) {
  preferred = prefer;
}

int OwnHeifPluginPriority() {
  return preferred ? kPreferredPriority : 0;
}

std::int64_t OwnHeifPluginFrames() {
  return frames;
}

void CountOwnHeifPluginFrame() {
  ++frames;
}

}  // namespace vistrama
