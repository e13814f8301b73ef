#pragma once

#include <QIODevice>
#include <optional>

#include "platform/pictures/picture_decoder.h"

namespace vistrama {

// Decodes the first picture of a netpbm file: PBM (P1 plain, P4 raw), PGM (P2, P5), PPM
// (P3, P6) and PAM (P7: black and white, grey or RGB, each with or without alpha), with
// any maxval from 1 to 65535 (two bytes a sample, most significant first, above 255).
// Samples are scaled to 0..255 as value * 255 / maxval rounded; alpha is composed over
// black. Rows are read one at a time and averaged down as they come. A header longer than
// 64 KiB, a number of more than nine digits, a sample above maxval and a file that ends
// before its last row are refused.
std::optional<DecodedPicture> DecodePnm(QIODevice& file, const DecodeRequest& request);

}  // namespace vistrama
