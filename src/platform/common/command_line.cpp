#include "platform/common/command_line.h"

namespace vistrama {
namespace {

constexpr std::string_view kHelp =
    "Usage: vistrama [INDEX-FILE]\n"
    "Shows the pictures that an index file (.vtm) lists, full-screen, one at a time.\n"
    "INDEX-FILE is an absolute path, or a path taken from the program's folder; without\n"
    "it the show is Index.vtm in the program's folder. Any argument but --help and\n"
    "--version names the index file, also one that begins with '-' (\"$PWD/--help\" names\n"
    "a file called --help in the current folder).\n"
    "Keys, mouse and the index file's format: man vistrama\n";

}  // namespace

std::optional<std::string> CommandLineAnswer(const std::vector<std::string>& arguments,
                                             std::string_view version) {
  if (arguments.size() != 1) return std::nullopt;
  if (arguments[0] == "--help") return std::string(kHelp);
  if (arguments[0] == "--version") return "vistrama " + std::string(version) + "\n";
  return std::nullopt;
}

}  // namespace vistrama
