#pragma once

#include <cstdint>

namespace vistrama {

struct PixelSize {
  int wide = 0;
  int high = 0;
  bool operator==(const PixelSize&) const = default;
};

// The size at which the show draws a picture of `natural` size on a screen of `screen`
// pixels: a picture larger than the screen on either side is fitted, a taller-than-wide
// one to the screen's height and any other to the screen's width, the other side
// following the picture's proportions even where it then overflows the screen; a
// picture that fits is drawn at its natural size.
PixelSize DrawnPictureSize(PixelSize natural, PixelSize screen);

// Whether a picture stored with the EXIF orientation `orientation` (1 to 8) stands on
// its side: its upright width is its stored height.
bool IsTurned(int orientation);

// `size` with its sides swapped when `turned`.
PixelSize Turned(PixelSize size, bool turned);

// The stored pixels `stored` of `size` put upright into `upright` as the EXIF
// orientation prescribes (mirrored, turned a half, or turned a quarter either way).
void PutUpright(const std::uint32_t* stored, PixelSize size, int orientation,
                std::uint32_t* upright);

}  // namespace vistrama
