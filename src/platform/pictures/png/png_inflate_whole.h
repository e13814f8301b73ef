#pragma once

#include <QIODevice>
#include <cstdint>
#include <memory>

#include "platform/pictures/png/png_filtered_source.h"

namespace vistrama {

// Reads a PNG's IDAT chunks whole and inflates them at once with libdeflate, when the
// compressed and the inflated data together take at most `mostBytes`. Gives nothing, and
// leaves where the file stands to the caller, when they would take more, or when the
// chunks are damaged or the stream does not inflate to exactly `filtered` bytes: zlib
// then says how far such a stream goes.
std::unique_ptr<PngFilteredSource> InflatePngWhole(QIODevice& file, std::uint32_t firstLength,
                                                   std::uint64_t filtered, std::uint64_t mostBytes);

}  // namespace vistrama
