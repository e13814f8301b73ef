#pragma once

#include <string>
#include <string_view>

namespace vistrama {

// Turns UTF-16 bytes of one byte order into UTF-8 piece by piece, so that a file can be
// decoded in chunks: a code unit or a surrogate pair split between two pieces comes out
// whole with the second. A surrogate without its partner becomes U+FFFD.
class Utf16Decoder {
 public:
  explicit Utf16Decoder(bool bigEndian) : bigEndian_(bigEndian) {}

  // Appends the UTF-8 of `bytes` to `utf8`, holding back what is cut off.
  void Decode(std::string_view bytes, std::string& utf8);

  // Ends the input: a byte or a leading surrogate still waiting is appended as U+FFFD.
  void Finish(std::string& utf8);

 private:
  void Unit(char16_t unit, std::string& utf8);

  bool bigEndian_;
  bool haveByte_ = false;
  unsigned char firstByte_ = 0;
  char16_t leadingSurrogate_ = 0;
};

}  // namespace vistrama
