#include "index_tool/caption_cleaning.h"

#include "index_tool/utf8_steps.h"

namespace vistrama::index_tool {

CleanedCaption CleanCaption(std::string_view caption, std::size_t mostCharacters) {
  CleanedCaption result;
  std::size_t characters = 0;
  for (std::size_t at = 0; at < caption.size();) {
    const auto c = static_cast<unsigned char>(caption[at]);
    const std::size_t length = CharacterLength(caption.substr(at));
    if (length == 0 || c < 0x20 || c == 0x7F) {
      result.cleaned = true;
      if (c == '\r' || c == '\n' || c == '\t') {
        // Keep the words of two lines apart, but not with a blank for each byte of CR LF.
        if (!result.text.ends_with(' ')) result.text += ' ';
      }
      ++at;
      continue;
    }
    if (characters == mostCharacters) {
      result.cut = true;
      result.text += "\u2026";
      break;
    }
    result.text.append(caption.substr(at, length));
    ++characters;
    at += length;
  }
  return result;
}

}  // namespace vistrama::index_tool
