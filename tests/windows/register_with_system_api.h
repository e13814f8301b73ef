#pragma once

#include <string>

namespace vistrama::testing {

// Runs RegisterFileType for a program in `programFolder` (Windows form) with the
// system's own mdlAPI. Kept apart from <windows.h>, whose macros clash with mdlAPI's names.
void RegisterWithSystemApi(const std::string& programFolder);

}  // namespace vistrama::testing
