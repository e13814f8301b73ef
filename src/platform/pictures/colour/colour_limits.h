#pragma once

#include <cstddef>
#include <cstdint>

namespace vistrama {

// The most an embedded profile may take: printers' profiles with large tables take a few
// megabytes, a camera's or a screen's a few kilobytes. A larger one is not read at all.
inline constexpr std::size_t kMostColourProfileBytes = std::size_t{4} << 20;

// The memory that lcms2 may take to read one profile and build its transform: the tables
// of the largest printer profiles fit several times over. A profile that claims more
// (a table of billions of entries in a few bytes) fails there, before it is allocated.
inline constexpr std::int64_t kMostColourWorkBytes = std::int64_t{48} << 20;

}  // namespace vistrama
