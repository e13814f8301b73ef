#include "index_tool/index_options.h"

#include "index_tool/name_checks.h"

#include <charconv>
#include <string>
#include <string_view>
#include <system_error>

namespace vistrama::index_tool {
namespace {

// The show keeps the interval in milliseconds and the count as signed 32-bit numbers.
constexpr double kLargestInterval = 2147483.0;
constexpr double kLargestCount = 2147483647.0;

bool IsDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Checked by hand: std::regex recurses once a character and overflows the stack on an
// argument of a few ten thousand digits.
bool IsDecimal(const std::string& text, bool fraction) {
  const std::size_t point = fraction ? text.find('.') : std::string::npos;
  const std::string_view view(text);
  if (!IsDigits(view.substr(0, point))) return false;
  if (point != std::string::npos && !IsDigits(view.substr(point + 1))) return false;
  // Hundreds of digits are beyond a double: out of range, as any value over the largest.
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() &&
         value <= (fraction ? kLargestInterval : kLargestCount);
}

// A value as the message quotes it: a page of digits says no more than its start.
std::string Shown(const std::string& value) {
  constexpr std::size_t kMostShown = 40;
  if (value.size() <= kMostShown) return Printable(value);
  return Printable(value.substr(0, kMostShown)) + "\u2026";
}

}  // namespace

std::optional<IndexOptions> ParseIndexOptions(const std::vector<std::string>& arguments,
                                              std::string& error) {
  IndexOptions options;
  bool onlyFolders = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const auto value = [&]() -> const std::string* {
      if (i + 1 < arguments.size()) return &arguments[++i];
      error = argument + " needs a value";
      return nullptr;
    };
    if (onlyFolders || argument.empty() || argument[0] != '-' || argument == "-") {
      options.folders.push_back(argument);
    } else if (argument == "--") {
      onlyFolders = true;
    } else if (argument == "--help" || argument == "-h") {
      options.help = true;
    } else if (argument == "--by-name") {
      options.order = PictureOrder::Name;
    } else if (argument == "--auto" || argument == "--no-auto") {
      options.settings.autoShow = argument == "--auto";
    } else if (argument == "--no-loop") {
      options.settings.loop = false;
      options.settings.loopCount = "0";
    } else if (argument == "--big5") {
      options.big5 = true;
    } else if (argument == "--keep-unreadable") {
      options.keepUnreadable = true;
    } else if (argument == "-o" || argument == "--output") {
      const std::string* file = value();
      if (file == nullptr) return std::nullopt;
      options.output = *file;
    } else if (argument == "--interval") {
      const std::string* seconds = value();
      if (seconds == nullptr) return std::nullopt;
      if (!IsDecimal(*seconds, true)) {
        error = "--interval needs a number of seconds such as 4 or 2.5, not \"" + Shown(*seconds) +
                "\"";
        return std::nullopt;
      }
      options.settings.interval = *seconds;
    } else if (argument == "--loop") {
      const std::string* count = value();
      if (count == nullptr) return std::nullopt;
      if (!IsDecimal(*count, false)) {
        error = "--loop needs a whole number, not \"" + Shown(*count) + "\"";
        return std::nullopt;
      }
      options.settings.loop = true;
      options.settings.loopCount = *count;
    } else if (argument == "--prefix") {
      const std::string* prefix = value();
      if (prefix == nullptr) return std::nullopt;
      options.settings.drivePrefix = *prefix;
    } else {
      error = "unknown option " + argument;
      return std::nullopt;
    }
  }
  if (options.folders.empty() && !options.help) {
    error = "name at least one folder of pictures";
    return std::nullopt;
  }
  return options;
}

}  // namespace vistrama::index_tool
