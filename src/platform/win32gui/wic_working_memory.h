#pragma once

#include <wincodec.h>

#include <cstdint>

namespace vistrama {

// The working memory that WIC's codec of `container` may take for the whole frame it may
// keep in its own pixel format, on a machine of `physicalBytes` of physical memory. The
// formats that Windows itself decodes, and Linux decodes in rows (JPEG, PNG, TIFF, BMP,
// GIF, ICO, JPEG XR, DDS), keep a decoder's working memory. The codecs that Windows gets
// from the Store or a camera's maker (HEIF with AVIF, JPEG XL, WebP, camera RAW) hold
// whole pictures, as libheif and libjxl do on Linux, and take their share of the machine.
std::int64_t WicWorkingMemory(const GUID& container, std::int64_t physicalBytes);

}  // namespace vistrama
