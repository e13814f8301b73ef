#pragma once

#include <cstdint>

#include "platform/common/drawn_size.h"

namespace vistrama {

// The stored pixels `stored` of `size` put upright into `upright` as the EXIF
// orientation prescribes (mirrored, turned a half, or turned a quarter either way).
void PutUpright(const std::uint32_t* stored, PixelSize size, int orientation,
                std::uint32_t* upright);

}  // namespace vistrama
