#include "platform/pictures/decoder_table.h"

#include <array>
#include <string_view>

#include "platform/pictures/bmp_decoder.h"
#include "platform/pictures/gif_decoder.h"
#include "platform/pictures/ico_decoder.h"
#include "platform/pictures/jpeg_decoder.h"
#include "platform/pictures/png_decoder.h"
#include "platform/pictures/tiff_decoder.h"
#include "platform/pictures/webp_decoder.h"

namespace vistrama {
namespace {

struct DecoderEntry {
  std::string_view format;
  PictureDecoder decode;
};

// One line a format: its name and its decoder.
constexpr std::array kDecoders{
    DecoderEntry{"jpeg", DecodeJpeg}, DecoderEntry{"png", DecodePng},
    DecoderEntry{"webp", DecodeWebp}, DecoderEntry{"tiff", DecodeTiff},
    DecoderEntry{"gif", DecodeGif},   DecoderEntry{"bmp", DecodeBmp},
    DecoderEntry{"ico", DecodeIco},
};

}  // namespace

PictureDecoder DecoderFor(const QByteArray& format) {
  for (const DecoderEntry& entry : kDecoders) {
    if (QByteArrayView(entry.format.data(), static_cast<qsizetype>(entry.format.size())) ==
        format) {
      return entry.decode;
    }
  }
  return nullptr;
}

}  // namespace vistrama
