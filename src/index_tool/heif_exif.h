#pragma once

#include <exiv2/exiv2.hpp>
#include <string>

namespace vistrama::index_tool {

// The Exif block of a HEIF file's primary picture, read with libheif, where Exiv2 finds
// none: Exiv2 misses the Exif item of some HEIC writers. Empty when there is none or the
// file cannot be read. Only the file's boxes and the block itself are read, never pixels.
Exiv2::ExifData HeifExif(const std::string& path);

}  // namespace vistrama::index_tool
