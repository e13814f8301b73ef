#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/pictures/colour/colour_limits.h"
#include "platform/pictures/colour/colour_source.h"

namespace vistrama {

// The rows a decoder hands to a conversion: 8-bit BGRX (grey expanded to all three),
// 16-bit BGRX in the machine's byte order, or 8-bit CMYK.
enum class ColourRows { kBgrx8, kBgrx16, kCmyk8 };

// The conversion of a picture's colours to the screen's: to sRGB, or to the display's own
// profile where the desktop publishes one. Made once for each description of colours and
// kept (see For); used by any number of threads at once.
class ColourConversion {
 public:
  struct Parts;
  explicit ColourConversion(std::unique_ptr<Parts> parts);
  ~ColourConversion();
  ColourConversion(const ColourConversion&) = delete;
  ColourConversion& operator=(const ColourConversion&) = delete;

  // The conversion of `source` handed `rows`, made or taken from a small cache of the
  // latest ones. A description that cannot be used (a damaged or hostile profile, a
  // profile for other samples, unknown code points) is taken as sRGB. Null when no
  // conversion is needed: the colours come out as they go in (within one step of each
  // channel), as sRGB does on a display that publishes no profile.
  static std::shared_ptr<const ColourConversion> For(const ColourSource& source, ColourRows rows);

  // Whether the rows must be converted as they are decoded, before they are averaged down
  // to the drawn size: rows that are not 8-bit BGRX, high dynamic range, and colours whose
  // curve is so steep (linear light) that averaging before converting would show. Other
  // pictures are converted at their drawn size, after scaling, which costs far less and
  // differs by under a step.
  bool BeforeScaling() const;

  // `width` pixels from `in` to 8-bit BGRX at `out`, the fourth byte 0xFF. `in` and `out`
  // may be the same row when the rows are 8-bit.
  void Convert(const void* in, std::uint8_t* out, int width) const;

  // Every row of a picture of 8-bit BGRX, in place; with `threads` over 1, a large
  // picture's lower half on a second thread.
  void ConvertPicture(std::uint8_t* bits, std::ptrdiff_t stride, int width, int height,
                      int threads = 1) const;

 private:
  std::unique_ptr<Parts> parts_;
};

// Converts the picture after scaling when `conversion` is given and does not ask for rows.
inline void ConvertAtDrawnSize(const ColourConversion* conversion, std::uint8_t* bits,
                               std::ptrdiff_t stride, int width, int height, int threads) {
  if (conversion != nullptr && !conversion->BeforeScaling()) {
    conversion->ConvertPicture(bits, stride, width, height, threads);
  }
}

}  // namespace vistrama
