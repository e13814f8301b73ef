#pragma once

#include <string_view>

namespace vistrama {

// Whether `bytes` are valid UTF-8 (a BOM is allowed).
bool IsValidUtf8(std::string_view bytes);

// Checks a stream of bytes for valid UTF-8 piece by piece: a character may be split
// between two pieces. Overlong forms, surrogates and code points above U+10FFFF are
// invalid.
class Utf8Validator {
 public:
  // Takes the next piece; returns whether every byte so far is valid.
  bool Feed(std::string_view bytes);

  // Whether every byte fed is valid and no character is left unfinished.
  bool Complete() const { return valid_ && needed_ == 0; }

 private:
  bool valid_ = true;
  int needed_ = 0;  // continuation bytes still due for the current character
  unsigned char low_ = 0x80;
  unsigned char high_ = 0xBF;
};

}  // namespace vistrama
