#pragma once

#include <span>
#include <string_view>

#include "platform/pictures/picture_decoder.h"
#include "platform/pictures/picture_formats.h"

namespace vistrama {

// The show's own decoder of a picture format, by the format's name in the list of
// formats.
struct FormatDecoder {
  std::string_view format;
  PictureDecoder decode;
};

// Every decoder of the show's own.
std::span<const FormatDecoder> FormatDecoders();

// The show's decoder of `format`, or none where Qt's reader of the format's name reads it.
const FormatDecoder* DecoderOf(const PictureFormat& format);

}  // namespace vistrama
