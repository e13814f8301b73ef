#include "platform/pictures/svg/svg_signature.h"

#include <algorithm>
#include <string>

#include "platform/pictures/signature.h"

namespace vistrama {
namespace {

using namespace std::string_view_literals;

std::string_view PastPrologue(std::string_view head) {
  if (head.starts_with("\xEF\xBB\xBF"sv)) head.remove_prefix(3);
  const std::size_t text = head.find_first_not_of(" \t\r\n\f\v"sv);
  return text == std::string_view::npos ? std::string_view() : head.substr(text);
}

}  // namespace

bool IsSvg(std::string_view head) {
  if (HoldsAt(head, 0, "\x1F\x8B"sv)) return true;
  const std::string_view text = PastPrologue(head);
  if (!text.starts_with('<')) return false;
  // An XML declaration or a comment may run past the head: such a file is taken as a
  // drawing, and one whose root is no svg element is refused when it is drawn.
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return lower.starts_with("<?xml") || lower.starts_with("<!--") ||
         lower.starts_with("<!doctype svg") || lower.find("<svg") != std::string::npos;
}

}  // namespace vistrama
