#pragma once

#include <cstdint>

namespace vistrama {

// What the show's own HEVC and AV1 decoders share with the code that registers them and
// with whoever compares them against libheif's built-in ones.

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
