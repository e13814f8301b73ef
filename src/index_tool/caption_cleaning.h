#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vistrama::index_tool {

// The most characters that a caption takes from a picture's metadata: a tooltip of a
// few screens of text, not the megabytes that an XMP packet can hold.
inline constexpr std::size_t kMostCaptionCharacters = 4000;

struct CleanedCaption {
  std::string text;
  bool cleaned = false;  // control characters or bytes that are not UTF-8 were removed
  bool cut = false;      // the text was longer than allowed and ends in an ellipsis
};

// `caption` as an index file can carry it and a tooltip can show it: line ends and tabs
// become blanks, other control characters (Ctrl-Z would end the file for the show) and
// bytes that are not UTF-8 are dropped, and past `mostCharacters` characters the rest
// gives way to "…".
CleanedCaption CleanCaption(std::string_view caption,
                            std::size_t mostCharacters = kMostCaptionCharacters);

}  // namespace vistrama::index_tool
