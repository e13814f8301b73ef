#pragma once

#include "show/show.h"

namespace vistrama {

// Finds the index file from the command line (or Index.vtm in the program's folder),
// reads its settings and catalogue into the show's state, and returns. On any failure it
// shows the index error report and ends the program.
void LoadIndexFile(Show& show);

}  // namespace vistrama
