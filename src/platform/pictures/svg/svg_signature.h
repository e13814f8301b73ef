#pragma once

#include <string_view>

namespace vistrama {

// Whether the file's first bytes are those of an SVG drawing: after an optional byte
// order mark, an XML declaration, a comment, an SVG document type or an svg element; or
// a gzip stream (SVGZ), the only compressed file that a picture loader is given.
bool IsSvg(std::string_view head);

}  // namespace vistrama
