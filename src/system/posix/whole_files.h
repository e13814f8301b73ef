#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace vistrama {

// What reading a whole file found.
struct FileContent {
  enum class State { Read, Missing, Unreadable };

  State state = State::Missing;
  std::string content;  // when read
  mode_t mode = 0;      // the permission bits, when read
  int error = 0;        // why it could not be read, when unreadable
};

// Reads a whole regular file. A path that names nothing is missing; anything else that
// gives no content (no permission, a folder, a FIFO, a device) is unreadable. Opening
// never blocks.
FileContent ReadFileContent(const std::string& path);

// The whole content of a regular file, or nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// The file that `path` stands for: where its chain of symbolic links ends, or the path
// itself when it is no link.
std::string LinkTarget(const std::string& path);

// Replaces the file with `content`: written to a temporary file beside it, flushed to
// the disk, then renamed over it, so a crash leaves the old file or the new one and
// never a part of one. Missing folders are created. The new file gets `mode` when given,
// else the usual mode of a new file. Returns false on any failure.
bool ReplaceWholeFile(const std::string& path, std::string_view content,
                      std::optional<mode_t> mode = std::nullopt);

// Makes `path` a symbolic link to `target`, replacing what was there in one rename.
// Missing folders are created. Returns false on any failure.
bool ReplaceLink(const std::string& path, const std::string& target);

// Removes the temporary files that a killed process left in `folder` while it replaced a
// file whose name begins with `prefix` (name.tmp-PID), every one but this process's own.
// Only one copy of the program runs at a time, so no other process is still writing them.
void RemoveLeftoverTemporaries(const std::string& folder, std::string_view prefix);

enum class FileUpdate { Unchanged, Written, Failed };

// Replaces the file only when its content differs.
FileUpdate UpdateWholeFile(const std::string& path, std::string_view content);

}  // namespace vistrama
