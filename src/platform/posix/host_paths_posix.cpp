#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/host_paths.h"
#include "platform/posix/case_folding.h"

namespace vistrama {
namespace {

// The drive letters in the order in which a host path looks for its drive: C first, so
// that with no drive mapped every path is on drive C.
constexpr std::string_view kDriveOrder = "CDEFGHIJKLMNOPQRSTUVWXYZAB";

char UpperCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool HasDrive(std::string_view path) {
  const char letter = UpperCase(path.empty() ? '\0' : path[0]);
  return path.size() >= 2 && letter >= 'A' && letter <= 'Z' && path[1] == ':';
}

std::string CollapseSlashes(std::string_view path) {
  std::string collapsed;
  collapsed.reserve(path.size());
  for (const char c : path) {
    if (c == '/' && !collapsed.empty() && collapsed.back() == '/') continue;
    collapsed += c;
  }
  return collapsed;
}

// The host folder that stands for a drive, without a slash at its end: empty for the
// root folder.
std::string DriveRoot(char letter) {
  const std::string variable = std::string("VISTRAMA_DRIVE_") + UpperCase(letter);
  const char* value = std::getenv(variable.c_str());
  std::string root = CollapseSlashes(value == nullptr ? "" : value);
  if (!root.empty() && root.back() == '/') root.pop_back();
  return root;
}

bool IsUnder(std::string_view path, std::string_view root) {
  if (root.empty()) return true;
  return path.substr(0, root.size()) == root &&
         (path.size() == root.size() || path[root.size()] == '/');
}

bool Exists(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0;
}

std::string Join(const std::string& folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  return folder.back() == '/' ? folder + std::string(name) : folder + '/' + std::string(name);
}

// The first entry of `folder`, in sorted order, whose name is `name` but for letter case.
std::optional<std::string> FindIgnoringCase(const std::string& folder, std::string_view name) {
  DIR* directory = opendir(folder.empty() ? "." : folder.c_str());
  if (directory == nullptr) return std::nullopt;
  std::vector<std::string> entries;
  while (const dirent* entry = readdir(directory)) entries.emplace_back(entry->d_name);
  closedir(directory);
  std::sort(entries.begin(), entries.end());
  const std::string wanted = FoldCase(name);
  for (const std::string& entry : entries) {
    if (FoldCase(entry) == wanted) return entry;
  }
  return std::nullopt;
}

// `path` with each component that does not exist as written replaced by an entry that
// differs only in letter case; from the first component that has no such entry on, the
// rest stays as written.
std::string ResolveLetterCase(const std::string& path) {
  if (path.empty() || Exists(path)) return path;
  std::string resolved = path.front() == '/' ? "/" : "";
  std::size_t start = resolved.size();
  while (start < path.size()) {
    const std::size_t stop = std::min(path.find('/', start), path.size());
    const std::string_view name(path.data() + start, stop - start);
    std::string candidate = Join(resolved, name);
    if (name != "." && name != ".." && !Exists(candidate)) {
      const std::optional<std::string> match = FindIgnoringCase(resolved, name);
      if (!match) return candidate + path.substr(stop);
      candidate = Join(resolved, *match);
    }
    resolved = std::move(candidate);
    start = stop + 1;
  }
  if (path.back() == '/' && resolved.back() != '/') resolved += '/';
  return resolved;
}

}  // namespace

std::string ToHostPath(std::string_view windowsPath) {
  std::string path;
  if (HasDrive(windowsPath)) {
    path = DriveRoot(windowsPath[0]) + '/';
    windowsPath.remove_prefix(2);
  }
  for (const char c : windowsPath) path += c == '\\' ? '/' : c;
  return ResolveLetterCase(CollapseSlashes(path));
}

std::string ToHostPathUnder(const std::string& hostFolder, std::string_view windowsRelative) {
  std::string path = hostFolder.ends_with('/') ? hostFolder : hostFolder + '/';
  for (const char c : windowsRelative) path += c == '\\' ? '/' : c;
  return ResolveLetterCase(CollapseSlashes(path));
}

std::string ToWindowsView(std::string_view hostPath) {
  if (hostPath.empty() || hostPath.front() != '/') return std::string(hostPath);
  const std::string path = CollapseSlashes(hostPath);
  char drive = kDriveOrder.front();
  std::string driveRoot;
  bool found = false;
  for (const char letter : kDriveOrder) {
    std::string root = DriveRoot(letter);
    if (!IsUnder(path, root) || (found && root.size() <= driveRoot.size())) continue;
    drive = letter;
    driveRoot = std::move(root);
    found = true;
  }
  std::string view{drive, ':'};
  const std::string_view rest = std::string_view(path).substr(driveRoot.size());
  if (rest.empty()) view += '\\';
  for (const char c : rest) view += c == '/' ? '\\' : c;
  return view;
}

}  // namespace vistrama
