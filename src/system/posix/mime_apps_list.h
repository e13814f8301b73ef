#pragma once

#include <string>
#include <string_view>

namespace vistrama {

// The mimeapps.list `list` with `desktopId` as the default application of `mimeType`.
// Every other line stays as it was.
std::string WithDefaultApplication(std::string_view list, std::string_view mimeType,
                                   std::string_view desktopId);

}  // namespace vistrama
