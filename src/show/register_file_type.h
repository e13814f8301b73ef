#pragma once

#include "show/show.h"

namespace vistrama {

// Registers the index file type with the shell when it is not registered yet and the
// program runs from a fixed disk.
void RegisterFileType(Show& show);

}  // namespace vistrama
