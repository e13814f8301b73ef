#pragma once

#include <memory>
#include <string>

#include "platform/sequential_input.h"

namespace vistrama {

// Opens real files for sequential field reading (field_reader.h), by their Windows-form
// path (host_paths.h).
class FileTextFiles final : public TextFiles {
 public:
  std::unique_ptr<SequentialInput> OpenForInput(const std::string& path) override;
};

}  // namespace vistrama
