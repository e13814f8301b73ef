#include "system/posix/running_program.h"

#include <filesystem>
#include <system_error>

namespace vistrama {

std::string RunningProgram() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  // A replaced or deleted executable reads as "<path> (deleted)", which names no file.
  if (error || !std::filesystem::is_regular_file(program, error)) return {};
  return program.string();
}

}  // namespace vistrama
