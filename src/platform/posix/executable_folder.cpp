#include "platform/posix/executable_folder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace vistrama {

std::string HostExecutableFolder() {
  if (const char* folder = std::getenv("VISTRAMA_PROGRAM_FOLDER");
      folder != nullptr && *folder != '\0') {
    return folder;
  }
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string("/") : executable.parent_path().string();
}

}  // namespace vistrama
