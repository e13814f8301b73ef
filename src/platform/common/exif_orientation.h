#pragma once

#include <cstddef>
#include <optional>

namespace vistrama {

// The bytes of a JPEG's APP1 segment that a reader keeps to find the orientation: the
// "Exif\0\0" header, the TIFF header and the first directory fit well within this, and
// nothing beyond it is ever looked at.
inline constexpr std::size_t kExifSegmentKept = 64 * 1024;

// The EXIF orientation (1 to 8) that Exif data carries: a JPEG APP1 segment's payload
// from its "Exif\0\0" header on, or the TIFF structure alone as PNG's eXIf and WebP's
// EXIF chunks hold it; stored as a SHORT or a LONG. Nothing for data that is not Exif, is
// cut short, or holds no valid orientation. Reads only within `size` bytes and follows
// no offset twice.
std::optional<int> ExifOrientation(const unsigned char* segment, std::size_t size);

}  // namespace vistrama
