#include "platform/pictures/heif/heif_plugins.h"

#include <libheif/heif.h>

#include <mutex>

#include "platform/pictures/heif/heif_av1_plugin.h"
#include "platform/pictures/heif/heif_hevc_plugin.h"

namespace vistrama {

void RegisterHeifPlugins() {
  static std::once_flag once;
  std::call_once(once, [] {
    heif_register_decoder_plugin(&HevcDecoderPlugin());
    heif_register_decoder_plugin(&Av1DecoderPlugin());
  });
}

}  // namespace vistrama
