#include "index_tool/index_command.h"

#include <exception>

#include "index_tool/index_options.h"
#include "index_tool/make_index.h"

namespace vistrama::index_tool {

int RunIndexCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                    const MetadataReader& readMetadata, const FileCalls& calls) {
  const auto warn = [&err](const std::string& message) {
    err << "vistrama-index: " << message << '\n';
  };
  std::string error;
  const std::optional<IndexOptions> options = ParseIndexOptions(arguments, error);
  if (!options) {
    warn(error);
    err << kIndexUsage;
    return 2;
  }
  if (options->help) {
    out << kIndexUsage;
    return 0;
  }
  try {
    const std::string bytes = MakeIndex(*options, warn, readMetadata);
    if (!options->output.empty() && options->output != "-") {
      ReplaceFile(options->output, bytes, calls);
    } else if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())).flush()) {
      warn("the standard output cannot be written");
      return 1;
    }
  } catch (const std::exception& failure) {
    warn(failure.what());
    return 1;
  }
  return 0;
}

}  // namespace vistrama::index_tool
