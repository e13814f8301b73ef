#include "platform/posix/executable_folder.h"

#include <cstdlib>
#include <filesystem>

#include "platform/posix/executable_path.h"

namespace vistrama {

std::string HostExecutableFolder() {
  if (const char* folder = std::getenv("VISTRAMA_PROGRAM_FOLDER");
      folder != nullptr && *folder != '\0') {
    return folder;
  }
  const std::string executable = ExecutablePath();
  return executable.empty() ? std::string("/")
                            : std::filesystem::path(executable).parent_path().string();
}

}  // namespace vistrama
