#pragma once

#include <libheif/heif_plugin.h>

namespace vistrama {

// libheif's decoder for AV1 pictures through dav1d on two threads, as the decode allows,
// with a single frame in flight (a still picture has no other to overlap with), its frame
// size bounded by what the loader lets through. `make` makes each decoder with the terms
// of the decode it is lent to (heif_plugin_image.h).
heif_decoder_plugin Av1DecoderPlugin(heif_error (*make)(void**));

}  // namespace vistrama
