#pragma once

#include <optional>

#include "platform/byte_source.h"

namespace vistrama {

// The EXIF orientation (1 to 8) of the JPEG that `source` holds, read from its first Exif
// APP1 segment before its first scan, whatever codec decodes its pixels. Nothing for a
// file that is no JPEG, has no such segment or no valid orientation in it. Reads a
// bounded number of segments and bytes, however the file is made.
std::optional<int> JpegOrientation(ByteSource& source);

}  // namespace vistrama
