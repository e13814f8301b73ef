#pragma once

#include <string>

namespace vistrama {

// The host path of the executable file that runs this process, as the kernel names it
// (every link resolved), or nothing when the file can no longer be found there.
std::string RunningProgram();

}  // namespace vistrama
