#pragma once

#include <string_view>

namespace vistrama {

// Whether the file's first bytes are those of a camera's RAW file: Canon's CR3 (an ISO
// base media file of brand "crx "), Canon's CR2 ("CR" after the TIFF header), or a TIFF
// whose first image is a DNG's or a reduced one, as NEF, ARW and DNG files keep a small
// thumbnail first and the sensor data and the camera's preview further on.
bool IsCameraRaw(std::string_view head);

}  // namespace vistrama
