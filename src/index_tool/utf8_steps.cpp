#include "index_tool/utf8_steps.h"

#include "runtime/utf8_validator.h"

namespace vistrama::index_tool {

std::size_t CharacterLength(std::string_view text) {
  if (text.empty()) return 0;
  const auto lead = static_cast<unsigned char>(text.front());
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (length > text.size()) return 0;
  Utf8Validator validator;
  validator.Feed(text.substr(0, length));
  return validator.Complete() ? length : 0;
}

}  // namespace vistrama::index_tool
