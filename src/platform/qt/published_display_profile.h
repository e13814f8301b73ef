#pragma once

class QScreen;

namespace vistrama {

// Hands the colour profile that the X11 desktop publishes for `monitor` to the pictures'
// colour conversions: the root window's _ICC_PROFILE for the first monitor, _ICC_PROFILE_n
// for the n-th after it, as colour managers set them. Nothing on another window system, or
// where no profile is published: pictures are then shown in sRGB.
void PublishDisplayProfile(const QScreen& monitor);

}  // namespace vistrama
