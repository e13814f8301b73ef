#pragma once

#include <QByteArrayView>
#include <QIODevice>
#include <optional>

#include "platform/pictures/picture_decoder.h"

namespace vistrama {

// Whether the file's first bytes are those of a JPEG XL codestream or container.
bool IsJxl(QByteArrayView head);

// Decodes the first frame of a JPEG XL picture with libjxl on two threads, upright as its
// orientation says: its stored size is the upright size. The size is checked on the
// basic info before any pixel is decoded; the pixels arrive in bands through libjxl's
// output callback and are averaged down to the drawn size as each band completes, so
// the picture is never held at full size, and libjxl's own allocations are held to the
// decoder's working memory. Raises Invalid picture for a file that is damaged, cut short
// or over the limits.
std::optional<DecodedPicture> DecodeJxl(QIODevice& file, const DecodeSizeFor& decodeSizeFor);

}  // namespace vistrama
