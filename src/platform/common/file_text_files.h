#pragma once

#include <memory>
#include <string>

#include "platform/common/presented_paths.h"
#include "platform/sequential_input.h"

namespace vistrama {

// Opens real files for sequential field reading (field_reader.h), by their Windows-form
// path (host_paths.h). A path that the platform presented (the command line's file) opens
// the very host file it came from, and a path under a presented folder (the program's)
// starts from that very folder; the rest of such a path, and any other path, must be a
// name that Windows accepts. Only a regular file opens (regular_file.h).
class FileTextFiles final : public TextFiles {
 public:
  FileTextFiles() = default;
  explicit FileTextFiles(const PresentedPaths& presented) : presented_(&presented) {}

  std::unique_ptr<SequentialInput> OpenForInput(const std::string& path) override;

 private:
  const PresentedPaths* presented_ = nullptr;
};

}  // namespace vistrama
