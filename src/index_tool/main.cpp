// vistrama-index: writes a Vistrama index file for folders of pictures.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "index_tool/index_options.h"
#include "index_tool/make_index.h"

namespace {

void Warn(const std::string& message) {
  std::cerr << "vistrama-index: " << message << '\n';
}

bool Write(const std::string& path, const std::string& bytes) {
  if (path.empty() || path == "-") {
    std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(std::cout.flush());
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  file.close();
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vistrama::index_tool;
  std::string error;
  const std::optional<IndexOptions> options =
      ParseIndexOptions(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    Warn(error);
    std::cerr << kIndexUsage;
    return 2;
  }
  if (options->help) {
    std::cout << kIndexUsage;
    return 0;
  }
  try {
    const std::string bytes = MakeIndex(*options, &Warn);
    if (!Write(options->output, bytes)) {
      Warn(options->output + ": cannot be written");
      return 1;
    }
  } catch (const std::exception& failure) {
    Warn(failure.what());
    return 1;
  }
  return 0;
}
