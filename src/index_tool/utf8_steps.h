#pragma once

#include <cstddef>
#include <string_view>

namespace vistrama::index_tool {

// The length in bytes of the valid UTF-8 character that `text` starts with, or 0 when its
// first byte starts none (a stray byte, an overlong form, a surrogate, a cut character).
std::size_t CharacterLength(std::string_view text);

}  // namespace vistrama::index_tool
