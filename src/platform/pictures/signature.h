#pragma once

#include <cstddef>
#include <string_view>

namespace vistrama {

// The first bytes of a file, as many as a format needs to tell itself apart.
inline constexpr std::size_t kHeadBytes = 4096;

// Whether `head` holds `bytes` at offset `at`.
inline bool HoldsAt(std::string_view head, std::size_t at, std::string_view bytes) {
  return head.size() >= at && head.substr(at).starts_with(bytes);
}

}  // namespace vistrama
