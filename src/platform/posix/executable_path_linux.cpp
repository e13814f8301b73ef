#include "platform/posix/executable_path.h"

#include <filesystem>
#include <system_error>

namespace vistrama {

std::string ExecutablePath() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : executable.string();
}

}  // namespace vistrama
