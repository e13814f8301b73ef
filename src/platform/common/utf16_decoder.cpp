#include "platform/common/utf16_decoder.h"

namespace vistrama {
namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

bool IsLeadingSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsTrailingSurrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

void AppendUtf8(char32_t c, std::string& utf8) {
  if (c < 0x80) {
    utf8 += static_cast<char>(c);
  } else if (c < 0x800) {
    utf8 += static_cast<char>(0xC0 | (c >> 6));
    utf8 += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    utf8 += static_cast<char>(0xE0 | (c >> 12));
    utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    utf8 += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    utf8 += static_cast<char>(0xF0 | (c >> 18));
    utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    utf8 += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

void Utf16Decoder::Decode(std::string_view bytes, std::string& utf8) {
  for (const char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    if (!haveByte_) {
      firstByte_ = value;
      haveByte_ = true;
      continue;
    }
    haveByte_ = false;
    const unsigned high = bigEndian_ ? firstByte_ : value;
    const unsigned low = bigEndian_ ? value : firstByte_;
    Unit(static_cast<char16_t>(high << 8 | low), utf8);
  }
}

void Utf16Decoder::Unit(char16_t unit, std::string& utf8) {
  if (leadingSurrogate_ != 0) {
    const char16_t leading = leadingSurrogate_;
    leadingSurrogate_ = 0;
    if (IsTrailingSurrogate(unit)) {
      AppendUtf8(0x10000 + ((char32_t{leading} - 0xD800) << 10) + (char32_t{unit} - 0xDC00), utf8);
      return;
    }
    AppendUtf8(kReplacementCharacter, utf8);
  }
  if (IsLeadingSurrogate(unit)) {
    leadingSurrogate_ = unit;
  } else {
    AppendUtf8(IsTrailingSurrogate(unit) ? kReplacementCharacter : char32_t{unit}, utf8);
  }
}

void Utf16Decoder::Finish(std::string& utf8) {
  if (leadingSurrogate_ != 0 || haveByte_) AppendUtf8(kReplacementCharacter, utf8);
  leadingSurrogate_ = 0;
  haveByte_ = false;
}

}  // namespace vistrama
