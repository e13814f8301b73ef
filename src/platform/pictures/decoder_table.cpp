#include "platform/pictures/decoder_table.h"

#include <algorithm>
#include <array>

#include "platform/pictures/bitmap/bmp_decoder.h"
#include "platform/pictures/bitmap/ico_decoder.h"
#include "platform/pictures/gif_decoder.h"
#include "platform/pictures/heif/heif_decoder.h"
#include "platform/pictures/jpeg/jpeg_decoder.h"
#include "platform/pictures/jxl_decoder.h"
#include "platform/pictures/png/png_decoder.h"
#include "platform/pictures/pnm/pnm_decoder.h"
#include "platform/pictures/raw_decoder.h"
#include "platform/pictures/svg/svg_decoder.h"
#include "platform/pictures/tiff/tiff_decoder.h"
#include "platform/pictures/webp_decoder.h"

namespace vistrama {
namespace {

constexpr std::array kDecoders{
    FormatDecoder{"jpeg", DecodeJpeg}, FormatDecoder{"png", DecodePng},
    FormatDecoder{"gif", DecodeGif},   FormatDecoder{"bmp", DecodeBmp},
    FormatDecoder{"webp", DecodeWebp}, FormatDecoder{"raw", DecodeCameraRaw},
    FormatDecoder{"tiff", DecodeTiff}, FormatDecoder{"ico", DecodeIco},
    FormatDecoder{"heif", DecodeHeif}, FormatDecoder{"jxl", DecodeJxl},
    FormatDecoder{"svg", DecodeSvg},   FormatDecoder{"pnm", DecodePnm},
};

}  // namespace

std::span<const FormatDecoder> FormatDecoders() {
  return kDecoders;
}

const FormatDecoder* DecoderOf(const PictureFormat& format) {
  const auto found = std::ranges::find(kDecoders, format.name, &FormatDecoder::format);
  return found == kDecoders.end() ? nullptr : &*found;
}

}  // namespace vistrama
