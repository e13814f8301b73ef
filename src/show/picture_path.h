#pragma once

#include <cstdint>
#include <string>

#include "show/show.h"

namespace vistrama {

// The full path of picture `n`'s file. Ends the program for a number outside 1 to
// PictureCount: that is how the show ends at either end of its catalogue.
std::string PicturePath(Show& show, std::int16_t n);

// The full path of picture `n`, 1 to PictureCount, of the catalogue in `state`.
std::string CataloguePath(const ShowState& state, std::int16_t n);

}  // namespace vistrama
