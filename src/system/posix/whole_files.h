#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vistrama {

// The whole content of a file, or nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Replaces the file with `content`: written to a temporary file beside it, flushed to
// the disk, then renamed over it, so a crash leaves the old file or the new one and
// never a part of one. Missing folders are created. Returns false on any failure.
bool ReplaceWholeFile(const std::string& path, std::string_view content);

enum class FileUpdate { Unchanged, Written, Failed };

// Replaces the file only when its content differs.
FileUpdate UpdateWholeFile(const std::string& path, std::string_view content);

}  // namespace vistrama
