#pragma once

#include <string>
#include <string_view>

namespace vistrama {

// The host executable that a Windows-form program path names: the file itself when it
// exists, otherwise the name in lower case without ".exe" in the same folder, which is
// how the program is installed on POSIX systems ("C:\opt\show\Vistrama.exe" finds
// /opt/show/vistrama).
std::string HostProgram(std::string_view windowsPath);

}  // namespace vistrama
