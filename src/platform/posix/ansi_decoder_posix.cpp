#include <string>

#include "platform/ansi_decoder.h"
#include "platform/posix/iconv_handle.h"

namespace vistrama {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// The byte ranges of a double-byte character in CP950.
bool IsLeadByte(unsigned char byte) {
  return byte >= 0x81 && byte <= 0xFE;
}
bool IsTrailByte(unsigned char byte) {
  return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0xA1 && byte <= 0xFE);
}

// How many bytes an undefined sequence at the start of `bytes` takes: a lead byte and a
// trail byte that the code page leaves undefined are one character, so that the trail
// byte does not come out as a letter of its own; a lead byte followed by anything else
// stands alone, so that it never swallows a comma or a line end.
std::size_t UndefinedSequenceLength(const char* bytes, std::size_t size) {
  const auto first = static_cast<unsigned char>(bytes[0]);
  if (size >= 2 && IsLeadByte(first) && IsTrailByte(static_cast<unsigned char>(bytes[1]))) {
    return 2;
  }
  return 1;
}

}  // namespace

struct AnsiDecoder::Converter {
  IconvHandle handle{"UTF-8", kAnsiCodePage};
  std::string cutOff;  // the start of a character that the previous piece cut off
  std::string joined;  // cutOff followed by the next piece

  void Convert(std::string_view bytes, std::string& utf8) {
    while (true) {
      const IconvHandle::Stop stop = handle.Convert(bytes, utf8, 3);
      if (stop == IconvHandle::Stop::AtEnd) return;
      if (stop == IconvHandle::Stop::CutOff) {
        cutOff.assign(bytes);
        return;
      }
      utf8 += kReplacementCharacter;
      bytes.remove_prefix(UndefinedSequenceLength(bytes.data(), bytes.size()));
      handle.Reset();
    }
  }
};

AnsiDecoder::AnsiDecoder() : converter_(std::make_unique<Converter>()) {}

AnsiDecoder::~AnsiDecoder() = default;

void AnsiDecoder::Decode(std::string_view bytes, std::string& utf8) {
  if (converter_->cutOff.empty()) {
    converter_->Convert(bytes, utf8);
    return;
  }
  std::string& joined = converter_->joined;
  joined.assign(converter_->cutOff);
  joined.append(bytes);
  converter_->cutOff.clear();
  converter_->Convert(joined, utf8);
}

void AnsiDecoder::Finish(std::string& utf8) {
  if (converter_->cutOff.empty()) return;
  utf8 += kReplacementCharacter;
  converter_->cutOff.clear();
}

}  // namespace vistrama
