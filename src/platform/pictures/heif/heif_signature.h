#pragma once

#include <string_view>

namespace vistrama {

// HEIF, AVIF and Canon's CR3 are ISO base media files: a sequence of boxes, each a size,
// a four-letter type and a body, the first one (ftyp) naming the brands the file keeps to.

// Whether `head` starts with an ftyp box whose major brand is `brand`.
bool HasMajorBrand(std::string_view head, std::string_view brand);

// Whether `head` starts with an ftyp box that names one of `brands` (four letters each,
// back to back) as its major or a compatible brand.
bool HasAnyBrand(std::string_view head, std::string_view brands);

// Whether the file's first bytes are those of a HEIF still picture or sequence (HEIC,
// AVIF, ...): an ftyp box with one of their brands.
bool IsHeif(std::string_view head);

}  // namespace vistrama
