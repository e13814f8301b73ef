#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vistrama::testing {

// A fresh folder, removed with everything in it at the end. By default it lies beside the
// test executable (on the build's own disk, where /tmp might be a RAM disk), and HOME,
// XDG_DATA_HOME and XDG_CONFIG_HOME point into it, so nothing reaches the real home
// folder.
class IsolatedHome {
 public:
  IsolatedHome() : IsolatedHome(std::filesystem::read_symlink("/proc/self/exe").parent_path()) {
    setenv("HOME", path_.c_str(), 1);
    setenv("XDG_DATA_HOME", DataHome().c_str(), 1);
    setenv("XDG_CONFIG_HOME", ConfigHome().c_str(), 1);
  }

  // A folder in `parent`, with the environment left as it is.
  explicit IsolatedHome(const std::filesystem::path& parent) {
    std::string pattern = (parent / "scratch-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch folder");
    path_ = pattern;
  }
  ~IsolatedHome() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  IsolatedHome(const IsolatedHome&) = delete;
  IsolatedHome& operator=(const IsolatedHome&) = delete;

  const std::string& Path() const { return path_; }
  std::string DataHome() const { return path_ + "/data"; }
  std::string ConfigHome() const { return path_ + "/config"; }
  std::string RegistryFile() const { return DataHome() + "/vistrama/registry"; }

 private:
  std::string path_;
};

inline void WriteFile(const std::string& path, std::string_view content) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Every file below a folder with what tells a rewrite apart: its content, its inode (a
// file replaced through a rename gets a new one) and its modification time.
struct FileState {
  std::string content;
  ino_t inode;
  timespec modified;

  bool operator==(const FileState& other) const {
    return content == other.content && inode == other.inode &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
  }
};

inline std::map<std::string, FileState> Snapshot(const std::string& folder) {
  std::map<std::string, FileState> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    struct stat status {};
    if (!entry.is_regular_file() || stat(entry.path().c_str(), &status) != 0) continue;
    files[entry.path().string()] = {ReadFile(entry.path()), status.st_ino, status.st_mtim};
  }
  return files;
}

// What changed below `folder` since `before` was taken, one line a file ("" when
// nothing did), so that a failing test names the files instead of dumping their bytes.
inline std::string ChangesSince(const std::map<std::string, FileState>& before,
                                const std::string& folder) {
  const std::map<std::string, FileState> after = Snapshot(folder);
  std::string changes;
  for (const auto& [path, state] : after) {
    const auto old = before.find(path);
    if (old == before.end()) {
      changes += "added " + path + "\n";
    } else if (!(old->second == state)) {
      changes += (old->second.content == state.content ? "rewritten " : "changed ") + path + "\n";
    }
  }
  for (const auto& [path, state] : before) {
    if (!after.contains(path)) changes += "removed " + path + "\n";
  }
  return changes;
}

}  // namespace vistrama::testing
