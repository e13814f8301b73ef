#include "platform/common/tooltip_text.h"

namespace vistrama {
namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

bool StartsCharacter(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

}  // namespace

std::string TooltipShown(std::string_view caption) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (!StartsCharacter(caption[i])) continue;
    if (characters == kTooltipCharacters) {
      return std::string(caption.substr(0, i)) + std::string(kEllipsis);
    }
    ++characters;
  }
  return std::string(caption);
}

}  // namespace vistrama
