#pragma once

#include "show/show.h"

namespace vistrama {

// The jump prompt: sets CurrentIndex to the number entered when it names a picture of
// the catalogue. A failed conversion (Cancel included) passes to the caller.
void AskPictureIndex(Show& show);

}  // namespace vistrama
