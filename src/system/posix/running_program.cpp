#include "system/posix/running_program.h"

#include <filesystem>
#include <system_error>

#include "platform/posix/executable_path.h"

namespace vistrama {

std::string RunningProgram() {
  const std::string program = ExecutablePath();
  std::error_code error;
  // A replaced or deleted executable reads as "<path> (deleted)", which names no file.
  if (program.empty() || !std::filesystem::is_regular_file(program, error)) return {};
  return program;
}

}  // namespace vistrama
