#pragma once

#include <libheif/heif_plugin.h>

namespace vistrama {

// libheif's decoder for HEVC pictures through libde265 with two worker threads, which
// decode the rows of a wavefront-parallel stream side by side. Frames larger than the
// loader lets through are refused before libde265 allocates them.
const heif_decoder_plugin& HevcDecoderPlugin();

}  // namespace vistrama
