#include "platform/pictures/format.h"

#include <array>
#include <string_view>

namespace vistrama {
namespace {

using namespace std::string_view_literals;

// The bytes a file of the format starts with, and for WebP those that follow the RIFF
// header's length.
struct Signature {
  std::string_view start;
  std::string_view atEight;
  const char* format;
};

constexpr std::array kSignatures{
    Signature{"\xFF\xD8\xFF"sv, {}, "jpeg"},
    Signature{"\x89PNG\r\n\x1A\n"sv, {}, "png"},
    Signature{"GIF87a"sv, {}, "gif"},
    Signature{"GIF89a"sv, {}, "gif"},
    Signature{"BM"sv, {}, "bmp"},
    Signature{"RIFF"sv, "WEBP"sv, "webp"},
    Signature{"II*\0"sv, {}, "tiff"},
    Signature{"MM\0*"sv, {}, "tiff"},
    Signature{"\0\0\1\0"sv, {}, "ico"},
};

bool Holds(const QByteArray& head, qsizetype at, std::string_view bytes) {
  if (bytes.empty()) return true;
  return head.size() >= at + static_cast<qsizetype>(bytes.size()) &&
         head.sliced(at, static_cast<qsizetype>(bytes.size())) ==
             QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace

QByteArray PictureFormatOf(QIODevice& device) {
  const QByteArray head = device.peek(12);
  for (const Signature& signature : kSignatures) {
    if (Holds(head, 0, signature.start) && Holds(head, 8, signature.atEight)) {
      return signature.format;
    }
  }
  return {};
}

}  // namespace vistrama
