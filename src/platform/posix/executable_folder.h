#pragma once

#include <string>

namespace vistrama {

// The host folder that holds the running executable. VISTRAMA_PROGRAM_FOLDER stands in
// for it when set, so that tests can place the program anywhere.
std::string HostExecutableFolder();

}  // namespace vistrama
