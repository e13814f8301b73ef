#pragma once

#include <libheif/heif_plugin.h>

namespace vistrama {

// libheif's decoder for HEVC pictures through libde265, whose worker threads (two, as the
// decode allows) decode the rows of a wavefront-parallel stream side by side. Frames
// larger than the decode's items declare are refused before libde265 allocates them.
// `make` makes each decoder with the terms of the decode it is lent to
// (heif_plugin_image.h).
heif_decoder_plugin HevcDecoderPlugin(heif_error (*make)(void**));

}  // namespace vistrama
