#pragma once

#include <string>
#include <string_view>

namespace vistrama {

// `text` in small letters, for comparing file names without regard to letter case as a
// Windows file system does: ASCII, Latin-1, Latin Extended-A, Greek, Cyrillic and the
// full-width Latin letters. Bytes that are no valid UTF-8 stay as they are.
std::string FoldCase(std::string_view text);

}  // namespace vistrama
