#pragma once

#include <libheif/heif_plugin.h>

namespace vistrama {

// libheif's decoder for AV1 pictures through dav1d on two threads with a single frame in
// flight (a still picture has no other to overlap with), its frame size bounded by what
// the loader lets through.
const heif_decoder_plugin& Av1DecoderPlugin();

}  // namespace vistrama
