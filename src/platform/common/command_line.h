#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vistrama {

// What the program prints on its own, without a display, when the command line asks
// about it: `--help` or `--version` as the one argument. Any other command line names a
// show (nothing): every other argument is the index file's path, one that begins with
// '-' too.
std::optional<std::string> CommandLineAnswer(const std::vector<std::string>& arguments,
                                             std::string_view version);

}  // namespace vistrama
