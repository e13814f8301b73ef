#pragma once

#include <cstdint>

#include "show/show.h"

namespace vistrama {

// Loads picture `n` into `image`, gives it its caption, fits a picture larger than the
// screen by its orientation, centres it and shows it.
void ShowPicture(Show& show, ImageControl& image, std::int32_t n);

// Centres `control` inside `container` by setting its Top and Left.
void CenterControl(Placeable& control, const Sized& container);

}  // namespace vistrama
