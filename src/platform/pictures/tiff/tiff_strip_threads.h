#pragma once

#include <tiffio.h>

#include <cstdint>
#include <functional>
#include <optional>

namespace vistrama {

// A stripped TIFF cut into bands of whole strips, for decoding on two threads: each
// thread decodes whole bands with a libtiff handle of its own into a ring of a few bands,
// and the calling thread hands the rows on in order.
struct TiffBands {
  std::uint32_t height = 0;
  std::uint32_t rowsPerStrip = 0;
  std::uint32_t strips = 0;
  std::uint32_t stripsPerBand = 0;
  std::uint32_t count = 0;
  std::uint64_t scanline = 0;
  // What libtiff may allocate at once for the second handle: the working memory left
  // once the ring and the first handle's strip and directory are counted.
  std::int64_t secondHandleBytes = 0;
};

// The bands for `tiff` with at least `leastBandBytes` of decoded rows each, or nothing
// when the file is better read on one thread: tiles, a single strip or band, a
// compression that does not pay for a second thread, strips too large to hold a few at
// once, or more memory than the limits allow, counting both handles. `alsoHeld` is what
// the caller holds besides (its converted row).
std::optional<TiffBands> TiffBandsFor(TIFF* tiff, std::uint64_t leastBandBytes,
                                      std::uint64_t alsoHeld);

// Decodes the bands on the calling thread with `own` and on one more with `other`, a
// second handle over the same file that nothing else uses meanwhile, and calls `row` on
// the calling thread for every row, top to bottom. Raises Invalid picture when a strip
// does not decode, on either thread; the second thread has ended when this returns.
void ReadTiffBands(TIFF* own, TIFF* other, const TiffBands& bands,
                   const std::function<void(const std::uint8_t* row)>& row);

}  // namespace vistrama
