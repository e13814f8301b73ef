#include "platform/pictures/pnm/pnm_signature.h"

namespace vistrama {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

bool IsPnm(std::string_view head) {
  if (head.size() < 3 || head[0] != 'P' || head[1] < '1' || head[1] > '7') return false;
  const bool pam = head[1] == '7';
  if (pam ? head[2] != '\n' : !(IsBlank(head[2]) || head[2] == '#')) return false;
  std::string_view::size_type at = 2;
  while (at < head.size()) {
    const char c = head[at];
    if (c == '#') {
      at = head.find_first_of("\r\n", at);
      if (at == std::string_view::npos) return true;
    } else if (IsBlank(c)) {
      ++at;
    } else {
      return pam ? c >= 'A' && c <= 'Z' : c >= '0' && c <= '9';
    }
  }
  return true;
}

}  // namespace vistrama
