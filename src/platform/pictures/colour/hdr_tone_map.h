#pragma once

namespace vistrama {

// The light of a screen's white for SDR pictures, and of HDR content's diffuse white
// (ITU-R BT.2408): HDR is brought to SDR so that this light is the screen's white.
inline constexpr double kSdrWhiteNits = 203;

// The peak assumed for PQ content whose file gives no light level, and HLG's nominal
// display peak.
inline constexpr double kDefaultHdrPeakNits = 1000;

// SMPTE ST 2084 (PQ): a signal in [0, 1] to cd/m², and back.
double PqToNits(double signal);
double NitsToPq(double nits);

// ARIB STD-B67 (HLG): a signal in [0, 1] to scene light in [0, 1].
double HlgToScene(double signal);

// HLG's system gamma on a display of `peakNits` (BT.2100): display light is
// peak x Ys^(gamma - 1) x scene light, Ys the scene's luminance.
double HlgSystemGamma(double peakNits);

// ITU-R BT.2390's EETF: light from [0, sourcePeak] to [0, kSdrWhiteNits], applied in PQ's
// signal space, with a knee at 1.5 x target - 0.5 (in that space, relative to the source
// peak) and a Hermite spline above it. Light under the knee is kept as it is. The show
// applies it to the largest of R, G and B of each pixel and scales all three alike, so
// that hues are kept.
class HdrToneMap {
 public:
  explicit HdrToneMap(double sourcePeakNits);

  // Light in cd/m² to the light shown, in cd/m², at most kSdrWhiteNits.
  double operator()(double nits) const;

 private:
  double sourcePq_;
  double targetPq_;
  double knee_;
  bool pass_;
};

}  // namespace vistrama
