#pragma once

// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <cstdint>
#include <optional>
#include <stop_token>

#include "platform/pictures/positioned_file.h"

namespace vistrama {

// A baseline JPEG with restart markers decoded as two halves on two threads. At a
// restart marker the decoder starts afresh (its DC predictions are reset), so a second
// decoder given the headers and the data after a marker decodes the rest of the picture
// as if it were a picture of its own. It starts one row of MCUs above the seam where
// chroma is upsampled between rows, so that the rows it delivers have their real
// neighbours above.
struct JpegRestartSplit {
  // The output row of the lower decoder's first row, and the first one it delivers.
  JDIMENSION startRow = 0;
  JDIMENSION seamRow = 0;
  // The restart markers before the lower decoder's data: a multiple of 8, so that the
  // markers it meets are numbered from 0 as a picture of its own would number them.
  std::int64_t markersBefore = 0;
  // The stored height from there down, which the lower decoder's frame header says.
  std::uint16_t lowerHeight = 0;
};

// The split for a picture whose header is read and scale chosen; nothing for a picture
// that is not a single baseline scan of Huffman-coded 8-bit data with restart markers at
// the start of MCU rows near enough to its middle, or too small to gain by it.
std::optional<JpegRestartSplit> PlanRestartSplit(const jpeg_decompress_struct& info);

// What the lower decoder reads: the file up to the scan's data, with the height in the
// frame header replaced, then the file from the data after the restart marker on.
struct JpegSplice {
  std::int64_t headerEnd = 0;
  std::int64_t heightAt = 0;
  std::uint16_t height = 0;
  std::int64_t dataFrom = 0;
};

// Finds the splice in the file, walking the marker segments before `headerEnd` and the
// scan's data after it; nothing when they are not as libjpeg read them (a frame header
// hidden behind junk), a marker is out of its order or numbering, or the data ends first.
std::optional<JpegSplice> FindSplice(const PositionedFile& file, std::int64_t headerEnd,
                                     JDIMENSION storedHeight, const JpegRestartSplit& split,
                                     std::stop_token stop);

}  // namespace vistrama
