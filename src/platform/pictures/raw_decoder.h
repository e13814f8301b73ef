#pragma once

#include <QIODevice>
#include <optional>

#include "platform/pictures/picture_decoder.h"

namespace vistrama {

// Shows a camera's RAW file by the largest JPEG preview that the camera embedded in it
// (Exiv2 finds them), decoded by the JPEG decoder at the drawn size and turned upright
// by the RAW's own orientation: its stored size is the upright size. The sensor data is
// not developed. A TIFF-based file without a JPEG preview shows its first image through
// the TIFF decoder. The file's size and the preview's are bounded before Exiv2 reads
// them. Raises Invalid picture for a file that is damaged, over those bounds, or holds
// nothing to show.
std::optional<DecodedPicture> DecodeCameraRaw(QIODevice& file, const DecodeRequest& request);

}  // namespace vistrama
