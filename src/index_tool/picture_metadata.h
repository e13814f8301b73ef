#pragma once

#include <optional>
#include <string>

namespace vistrama::index_tool {

// What a picture's own metadata says about it, read with Exiv2.
struct PictureMetadata {
  // EXIF DateTimeOriginal as written, "YYYY:MM:DD HH:MM:SS" in the camera's local time.
  std::optional<std::string> taken;
  // The first non-empty of EXIF ImageDescription, XMP dc:title, XMP dc:description and
  // the IPTC caption, in UTF-8 without blanks at either end.
  std::optional<std::string> caption;
};

// The metadata of the picture file at `path`; nothing for a file without metadata or
// that Exiv2 cannot read.
PictureMetadata ReadPictureMetadata(const std::string& path);

}  // namespace vistrama::index_tool
