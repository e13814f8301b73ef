#pragma once

#include <string>

namespace vistrama {

// The host path of the executable file that runs this process, as the kernel names it
// (every link resolved), or "" when the kernel cannot say. A file replaced or deleted
// since the start may be named with a suffix that names no file.
std::string ExecutablePath();

}  // namespace vistrama
