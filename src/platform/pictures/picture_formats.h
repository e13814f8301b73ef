#pragma once

#include <span>
#include <string_view>

#include "platform/pictures/signature.h"

namespace vistrama {

// A picture format that the show opens: the name its decoder goes by, the extensions
// its files carry (lower case, with the dot) and the test that tells its files by their
// first bytes (at most kHeadBytes of them). This list is the only place that names them:
// the show's decoders, vistrama-index's listing and content check, and the manual page
// all follow it.
struct PictureFormat {
  std::string_view name;
  std::span<const std::string_view> extensions;
  bool (*recognises)(std::string_view head);
};

// Every format, in the order they are asked: the first that recognises a file takes it,
// so the stricter test of two that may both match comes first (a DNG is a TIFF).
std::span<const PictureFormat> PictureFormats();

// The format whose signature the file's first bytes carry, or none for any other content.
const PictureFormat* PictureFormatOf(std::string_view head);

// Whether a file name ending in `extension` (with its dot, in any letter case) is one of
// a picture format's.
bool IsPictureExtension(std::string_view extension);

}  // namespace vistrama
