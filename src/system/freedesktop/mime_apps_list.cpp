#include "system/freedesktop/mime_apps_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "system/posix/whole_files.h"

namespace vistrama {
namespace {

constexpr std::string_view kDefaultsGroup = "[Default Applications]";

std::string_view Trimmed(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

bool IsGroupHeader(std::string_view line) {
  const std::string_view trimmed = Trimmed(line);
  return trimmed.starts_with('[') && trimmed.ends_with(']');
}

bool IsEntryFor(std::string_view line, std::string_view key) {
  const std::size_t equals = line.find('=');
  return equals != std::string_view::npos && Trimmed(line.substr(0, equals)) == key;
}

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace

std::string WithDefaultApplication(std::string_view list, std::string_view mimeType,
                                   std::string_view desktopId) {
  const std::string entry = std::string(mimeType) + "=" + std::string(desktopId) + ";";
  std::vector<std::string> lines = Lines(list);
  const auto header = std::ranges::find_if(
      lines, [](const std::string& line) { return Trimmed(line) == kDefaultsGroup; });
  if (header == lines.end()) {
    if (!lines.empty() && !Trimmed(lines.back()).empty()) lines.emplace_back();
    lines.insert(lines.end(), {std::string(kDefaultsGroup), entry});
  } else {
    auto lastInGroup = header;
    auto line = header + 1;
    for (; line != lines.end() && !IsGroupHeader(*line); ++line) {
      if (IsEntryFor(*line, mimeType)) break;
      if (!Trimmed(*line).empty()) lastInGroup = line;
    }
    if (line != lines.end() && !IsGroupHeader(*line)) {
      *line = entry;
    } else {
      lines.insert(lastInGroup + 1, entry);
    }
  }
  std::string merged;
  for (const std::string& line : lines) merged += line + '\n';
  // A key file's last line needs no line break, and a user who left it out keeps it out.
  if (!list.empty() && !list.ends_with('\n')) merged.pop_back();
  return merged;
}

bool SetDefaultApplications(const std::string& path,
                            const std::vector<DefaultApplication>& defaults) {
  const std::string target = LinkTarget(path);
  const FileContent file = ReadFileContent(target);
  if (file.state == FileContent::State::Unreadable) {
    std::fprintf(stderr, "vistrama: %s cannot be read (%s); it is left as it is\n", target.c_str(),
                 std::strerror(file.error));
    return false;
  }
  std::string list = file.content;
  for (const auto& [mimeType, desktopId] : defaults) {
    list = WithDefaultApplication(list, mimeType, desktopId);
  }
  if (file.state == FileContent::State::Read && list == file.content) return false;
  const bool kept = file.state == FileContent::State::Read;
  return ReplaceWholeFile(target, list, kept ? std::optional(file.mode) : std::nullopt);
}

}  // namespace vistrama
