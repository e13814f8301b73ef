#include "system/posix/host_program.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/host_paths.h"

namespace vistrama {
namespace {

std::string LowerCase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

std::string HostProgram(std::string_view windowsPath) {
  const std::filesystem::path named = ToHostPath(windowsPath);
  std::error_code error;
  if (std::filesystem::is_regular_file(named, error)) return named.string();
  std::string name = LowerCase(named.filename().string());
  if (name.ends_with(".exe")) name.resize(name.size() - 4);
  const std::filesystem::path installed = named.parent_path() / name;
  return std::filesystem::is_regular_file(installed, error) ? installed.string() : named.string();
}

}  // namespace vistrama
