#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace vistrama {

// Turns the bytes of the legacy ANSI code page (code_page.h) into UTF-8 piece by piece,
// so that a file can be decoded in chunks: a character whose bytes are split between two
// pieces comes out whole with the second. A byte sequence that the code page does not
// define becomes U+FFFD.
class AnsiDecoder {
 public:
  AnsiDecoder();
  ~AnsiDecoder();
  AnsiDecoder(const AnsiDecoder&) = delete;
  AnsiDecoder& operator=(const AnsiDecoder&) = delete;

  // Appends the UTF-8 of `bytes` to `utf8`, holding back a character that is cut off.
  void Decode(std::string_view bytes, std::string& utf8);

  // Ends the input: a character still cut off is appended as U+FFFD.
  void Finish(std::string& utf8);

 private:
  struct Converter;
  std::unique_ptr<Converter> converter_;
};

}  // namespace vistrama
