#include "system/freedesktop/desktop_entry.h"

#include <algorithm>

namespace vistrama {
namespace {

// The characters that the Desktop Entry rules reserve, and a carriage return, which not
// every reader keeps inside an unquoted word.
constexpr std::string_view kReservedCharacters = " \t\n\r\"'\\><~|&;$*?#()`";
constexpr std::string_view kEscapedInQuotes = "\"`$\\";
constexpr std::string_view kMainGroup = "[Desktop Entry]";
constexpr std::string_view kBlanks = " \t";

// An argument in quotes when it holds a reserved character. A plain one stays bare, as
// the rules allow: the generic xdg-open takes the first word of Exec as it stands,
// quotes and all.
std::string QuotedArgument(std::string_view argument) {
  const bool needsQuotes = argument.find_first_of(kReservedCharacters) != std::string_view::npos;
  std::string quoted = needsQuotes ? "\"" : "";
  for (const char c : argument) {
    if (needsQuotes && kEscapedInQuotes.find(c) != std::string_view::npos) quoted += '\\';
    quoted += c;
    // A literal percent sign would otherwise start a field code.
    if (c == '%') quoted += '%';
  }
  return needsQuotes ? quoted + '"' : quoted;
}

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The raw value of the last Exec key in the main group.
std::optional<std::string_view> RawExec(std::string_view entry) {
  std::optional<std::string_view> exec;
  bool inMainGroup = false;
  while (!entry.empty()) {
    const std::size_t end = entry.find('\n');
    const std::string_view line = entry.substr(0, end);
    entry.remove_prefix(end == std::string_view::npos ? entry.size() : end + 1);
    if (line.starts_with('[')) {
      inMainGroup = Trimmed(line) == kMainGroup;
      continue;
    }
    const std::size_t equals = line.find('=');
    if (inMainGroup && equals != std::string_view::npos &&
        Trimmed(line.substr(0, equals)) == "Exec") {
      const std::string_view value = line.substr(equals + 1);
      exec = value.substr(std::min(value.find_first_not_of(kBlanks), value.size()));
    }
  }
  return exec;
}

std::optional<std::string> StringValue(std::string_view raw) {
  std::string value;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\\') {
      value += raw[i];
      continue;
    }
    if (++i == raw.size()) return std::nullopt;
    switch (raw[i]) {
      case 's':
        value += ' ';
        break;
      case 'n':
        value += '\n';
        break;
      case 't':
        value += '\t';
        break;
      case 'r':
        value += '\r';
        break;
      case '\\':
        value += '\\';
        break;
      default:
        return std::nullopt;
    }
  }
  return value;
}

// The first argument of an Exec command line, its quotes and escapes removed.
std::optional<std::string> FirstArgument(std::string_view command) {
  std::string argument;
  bool quoted = false;
  for (std::size_t i = command.find_first_not_of(" \t\n"); i < command.size(); ++i) {
    const char c = command[i];
    if (!quoted && (c == ' ' || c == '\t' || c == '\n')) break;
    if (c == '"') {
      quoted = !quoted;
    } else if (quoted && c == '\\' && i + 1 < command.size() &&
               kEscapedInQuotes.find(command[i + 1]) != std::string_view::npos) {
      argument += command[++i];
    } else if (c == '%') {
      if (i + 1 == command.size() || command[i + 1] != '%') return std::nullopt;
      argument += command[++i];
    } else {
      argument += c;
    }
  }
  if (quoted || argument.empty()) return std::nullopt;
  return argument;
}

}  // namespace

std::string DesktopExec(std::string_view program) {
  return DesktopString(QuotedArgument(program) + " %f");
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

std::optional<std::string> DesktopExecProgram(std::string_view entry) {
  const std::optional<std::string_view> raw = RawExec(entry);
  if (!raw) return std::nullopt;
  const std::optional<std::string> command = StringValue(*raw);
  if (!command) return std::nullopt;
  return FirstArgument(*command);
}

}  // namespace vistrama
