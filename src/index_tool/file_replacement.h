#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace vistrama::index_tool {

// The system calls that replacing a file makes; a test fails them one by one.
struct FileCalls {
  ssize_t (*write)(int, const void*, size_t) = &::write;
  int (*fsync)(int) = &::fsync;
  int (*rename)(const char*, const char*) = &std::rename;
};

// Makes `bytes` the content of the file at `path`, whole or not at all: they go to a new
// file beside it, reach the disk, and that file is renamed over `path`, which keeps its
// mode and, where it may, its owner (a link is followed, and its target replaced); a file
// that may not be written to is refused. On any failure the old file stays as it was, the
// new one is removed, and IndexToolError names `path` and the cause. A pipe or a device
// that `path` names is written to directly.
void ReplaceFile(const std::string& path, std::string_view bytes, const FileCalls& calls = {});

}  // namespace vistrama::index_tool
