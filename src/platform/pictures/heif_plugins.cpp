#include "platform/pictures/heif_plugins.h"

#include <libheif/heif.h>

#include <atomic>
#include <mutex>

#include "platform/pictures/heif_av1_plugin.h"
#include "platform/pictures/heif_hevc_plugin.h"

namespace vistrama {
namespace {

// libheif's built-in decoders claim 100, and more for the one it prefers among several
// of a format; this stays above any of them.
constexpr int kPreferredPriority = 1000;

std::atomic<bool> preferred{true};
std::atomic<std::int64_t> frames{0};

}  // namespace

void RegisterHeifPlugins() {
  static std::once_flag once;
  std::call_once(once, [] {
    heif_register_decoder_plugin(&HevcDecoderPlugin());
    heif_register_decoder_plugin(&Av1DecoderPlugin());
  });
}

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
