#pragma once

#include <string>
#include <string_view>

// The program's text is UTF-8; the Windows calls take UTF-16.
namespace vistrama {

std::wstring ToWide(std::string_view utf8);
std::string FromWide(std::wstring_view wide);

}  // namespace vistrama
