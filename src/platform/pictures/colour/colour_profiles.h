#pragma once

#include <lcms2.h>

#include <optional>

#include "platform/pictures/colour/colour_source.h"

namespace vistrama {

// What a picture's description of its colours comes to.
struct SourceColours {
  // A profile opened in the context, or null: sRGB (nothing usable, or sRGB outright).
  cmsHPROFILE profile = nullptr;
  // For PQ and HLG code points, the transfer; the profile then has the primaries and
  // linear light.
  int hdrTransfer = 0;
};

// The profile of `source` in `context`, from the first usable of: the code points, the
// ICC profile, gAMA and cHRM. Gamma 1/2.2 with sRGB's primaries (or none) is taken as sRGB,
// as an encoder writes it next to or instead of an sRGB chunk.
SourceColours SourceProfileOf(cmsContext context, const ColourSource& source);

// An RGB profile of primaries and white given as x, y (white, red, green, blue) and one
// curve for all three channels; null when they make no profile.
cmsHPROFILE RgbProfile(cmsContext context, const double (&xy)[8], cmsToneCurve* curve);

}  // namespace vistrama
