#pragma once

#include <QByteArrayView>
#include <QIODevice>
#include <optional>

#include "platform/pictures/picture_decoder.h"

namespace vistrama {

// Whether the file's first bytes are those of a camera's RAW file: Canon's CR3 (an ISO
// base media file of brand "crx "), Canon's CR2 ("CR" after the TIFF header), or a TIFF
// whose first image is a DNG's or a reduced one, as NEF, ARW and DNG files keep a small
// thumbnail first and the sensor data and the camera's preview further on.
bool IsCameraRaw(QByteArrayView head);

// Shows a camera's RAW file by the largest JPEG preview that the camera embedded in it
// (Exiv2 finds them), decoded by the JPEG decoder at the drawn size and turned upright
// by the RAW's own orientation: its stored size is the upright size. The sensor data is
// not developed. A TIFF-based file without a JPEG preview shows its first image through
// the TIFF decoder. The file's size and the preview's are bounded before Exiv2 reads
// them. Raises Invalid picture for a file that is damaged, over those bounds, or holds
// nothing to show.
std::optional<DecodedPicture> DecodeCameraRaw(QIODevice& file, const DecodeRequest& request);

}  // namespace vistrama
