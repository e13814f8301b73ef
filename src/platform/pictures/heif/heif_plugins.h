#pragma once

namespace vistrama {

// Registers the show's own HEVC and AV1 decoders with libheif, once for the process and
// ahead of its built-in ones: they decode on two threads, and the AV1 one keeps a single
// frame. Call before the first HEIF picture is decoded.
void RegisterHeifPlugins();

}  // namespace vistrama
