#pragma once

#include <cstdint>

namespace vistrama {

// Registers the show's own HEVC and AV1 decoders with libheif, once for the process and
// ahead of its built-in ones: they decode on two threads, and the AV1 one keeps a single
// frame. Call before the first HEIF picture is decoded.
void RegisterHeifPlugins();

// Whether the show's decoders take their formats (the default). Off, libheif's built-in
// decoders take them again, so that both can be compared picture for picture.
void PreferOwnHeifPlugins(bool prefer);

// The priority the show's decoders claim for their format: above the built-in ones while
// they are preferred, none otherwise.
int OwnHeifPluginPriority();

// How many frames the show's decoders have delivered in this process.
std::int64_t OwnHeifPluginFrames();
void CountOwnHeifPluginFrame();

}  // namespace vistrama
