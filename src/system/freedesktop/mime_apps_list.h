#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vistrama {

// The mimeapps.list `list` with `desktopId` as the default application of `mimeType`.
// Every other line stays as it was, and so does a missing line break at the end.
std::string WithDefaultApplication(std::string_view list, std::string_view mimeType,
                                   std::string_view desktopId);

// A MIME type and the desktop entry that opens it by default.
using DefaultApplication = std::pair<std::string, std::string>;

// Sets the default applications in the user's mimeapps.list at `path`. The file stays
// the user's: one that exists but cannot be read is left alone (with one line on
// standard error), a symbolic link is written through to the file it names, and the
// file keeps its mode. Returns whether the file was written.
bool SetDefaultApplications(const std::string& path,
                            const std::vector<DefaultApplication>& defaults);

}  // namespace vistrama
