#pragma once

#include <string>
#include <string_view>

// The two encodings an index file is written in. Both refuse text that is not UTF-8 or
// that holds a control character, raising IndexToolError.
namespace vistrama::index_tool {

// UTF-8 as it stands.
std::string AsUtf8(std::string_view utf8);

// Big5 as Traditional Chinese Windows writes it (code page 950). Raises IndexToolError
// naming the first character that Big5 cannot hold, or that the show would read back as
// another character; never writes a stand-in for it.
std::string AsBig5(std::string_view utf8);

}  // namespace vistrama::index_tool
