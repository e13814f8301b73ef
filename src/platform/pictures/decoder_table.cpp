#include "platform/pictures/decoder_table.h"

#include <array>
#include <string_view>

#include "platform/pictures/bitmap/bmp_decoder.h"
#include "platform/pictures/bitmap/ico_decoder.h"
#include "platform/pictures/gif_decoder.h"
#include "platform/pictures/heif/heif_decoder.h"
#include "platform/pictures/jpeg/jpeg_decoder.h"
#include "platform/pictures/jxl_decoder.h"
#include "platform/pictures/png/png_decoder.h"
#include "platform/pictures/raw_decoder.h"
#include "platform/pictures/signature.h"
#include "platform/pictures/svg/svg_decoder.h"
#include "platform/pictures/tiff/tiff_decoder.h"
#include "platform/pictures/webp_decoder.h"

namespace vistrama {
namespace {

using namespace std::string_view_literals;

// One row a format, the first that recognises a file takes it.
constexpr std::array kFormats{
    PictureFormat{"jpeg", [](QByteArrayView h) { return HoldsAt(h, 0, "\xFF\xD8\xFF"sv); },
                  DecodeJpeg, true},
    PictureFormat{"png", [](QByteArrayView h) { return HoldsAt(h, 0, "\x89PNG\r\n\x1A\n"sv); },
                  DecodePng, false},
    PictureFormat{
        "gif",
        [](QByteArrayView h) { return HoldsAt(h, 0, "GIF87a"sv) || HoldsAt(h, 0, "GIF89a"sv); },
        DecodeGif, false},
    PictureFormat{"bmp", [](QByteArrayView h) { return HoldsAt(h, 0, "BM"sv); }, DecodeBmp, true},
    PictureFormat{
        "webp", [](QByteArrayView h) { return HoldsAt(h, 0, "RIFF"sv) && HoldsAt(h, 8, "WEBP"sv); },
        DecodeWebp, false},
    PictureFormat{"raw", IsCameraRaw, DecodeCameraRaw, true},
    PictureFormat{
        "tiff",
        [](QByteArrayView h) { return HoldsAt(h, 0, "II*\0"sv) || HoldsAt(h, 0, "MM\0*"sv); },
        DecodeTiff, false},
    PictureFormat{"ico", [](QByteArrayView h) { return HoldsAt(h, 0, "\0\0\1\0"sv); }, DecodeIco,
                  true},
    PictureFormat{"heif", IsHeif, DecodeHeif, true},
    PictureFormat{"jxl", IsJxl, DecodeJxl, true},
    PictureFormat{"svg", IsSvg, DecodeSvg, true},
};

}  // namespace

const PictureFormat* PictureFormatOf(QIODevice& file) {
  const QByteArray head = file.peek(kHeadBytes);
  for (const PictureFormat& format : kFormats) {
    if (format.recognises(head)) return &format;
  }
  return nullptr;
}

}  // namespace vistrama
