#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vistrama {

// The most characters of a caption that a tooltip lays out. A window system takes time
// and memory in proportion to what it lays out, and a caption of megabytes would hold
// the show for minutes; a few screens of text is more than anyone reads in a tooltip.
inline constexpr std::size_t kTooltipCharacters = 4000;

// What the tooltip shows of a UTF-8 caption: the caption itself when it has at most
// kTooltipCharacters characters, else its first kTooltipCharacters followed by an
// ellipsis. The cut never splits a character.
std::string TooltipShown(std::string_view caption);

}  // namespace vistrama
