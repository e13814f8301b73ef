#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/sequential_input.h"
#include "runtime/failure.h"

namespace vistrama::testing {

// A file given as the fields its reader would deliver.
class FieldListInput final : public SequentialInput {
 public:
  explicit FieldListInput(std::vector<std::string> fields) : fields_(std::move(fields)) {}

  std::string ReadField() override {
    if (next_ >= fields_.size()) Raise(FailureNumber::InputPastEndOfFile);
    return fields_[next_++];
  }
  bool AtEndOfFile() override { return next_ >= fields_.size(); }

 private:
  std::vector<std::string> fields_;
  std::size_t next_ = 0;
};

// Files by their Windows-form path; any other path is missing.
class FakeTextFiles final : public TextFiles {
 public:
  std::map<std::string, std::vector<std::string>> files;
  std::vector<std::string> opened;

  std::unique_ptr<SequentialInput> OpenForInput(const std::string& path) override {
    opened.push_back(path);
    const auto found = files.find(path);
    if (found == files.end()) Raise(FailureNumber::FileNotFound);
    return std::make_unique<FieldListInput>(found->second);
  }
};

}  // namespace vistrama::testing
