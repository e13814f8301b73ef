#include "system/posix/desktop_entry.h"

namespace vistrama {
namespace {

constexpr std::string_view kReservedCharacters = " \t\n\"'\\><~|&;$*?#()`";
constexpr std::string_view kEscapedInQuotes = "\"`$\\";

bool IsFilePlaceholder(std::string_view argument) {
  return argument == "%1" || argument == "%L";
}

std::string QuotedArgument(std::string_view argument) {
  std::string quoted;
  const bool needsQuotes =
      argument.empty() || argument.find_first_of(kReservedCharacters) != std::string_view::npos;
  if (needsQuotes) quoted += '"';
  for (const char c : argument) {
    if (needsQuotes && kEscapedInQuotes.find(c) != std::string_view::npos) quoted += '\\';
    quoted += c;
    // A literal percent sign would otherwise start a field code.
    if (c == '%') quoted += '%';
  }
  if (needsQuotes) quoted += '"';
  return quoted;
}

}  // namespace

std::vector<std::string> SplitShellCommand(std::string_view command) {
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (true) {
    while (i < command.size() && (command[i] == ' ' || command[i] == '\t')) ++i;
    if (i == command.size()) return parts;
    std::string part;
    bool quoted = false;
    for (; i < command.size() && (quoted || (command[i] != ' ' && command[i] != '\t')); ++i) {
      if (command[i] == '"') {
        quoted = !quoted;
      } else {
        part += command[i];
      }
    }
    parts.push_back(std::move(part));
  }
}

std::string DesktopExec(std::string_view program, const std::vector<std::string>& arguments) {
  std::string exec = QuotedArgument(program);
  for (const std::string& argument : arguments) {
    exec += ' ';
    exec += IsFilePlaceholder(argument) ? std::string("%f") : QuotedArgument(argument);
  }
  return DesktopString(exec);
}

std::string DesktopString(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '\\':
        escaped += "\\\\";
        break;
      case '\n':
        escaped += "\\n";
        break;
      case '\t':
        escaped += "\\t";
        break;
      case '\r':
        escaped += "\\r";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

}  // namespace vistrama
