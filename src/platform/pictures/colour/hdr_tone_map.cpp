#include "platform/pictures/colour/hdr_tone_map.h"

#include <algorithm>
#include <cmath>

namespace vistrama {
namespace {

constexpr double kPqM1 = 2610.0 / 16384;
constexpr double kPqM2 = 2523.0 / 4096 * 128;
constexpr double kPqC1 = 3424.0 / 4096;
constexpr double kPqC2 = 2413.0 / 4096 * 32;
constexpr double kPqC3 = 2392.0 / 4096 * 32;
constexpr double kPqPeak = 10000;

constexpr double kHlgA = 0.17883277;
constexpr double kHlgB = 1 - 4 * kHlgA;
const double kHlgC = 0.5 - kHlgA * std::log(4 * kHlgA);

}  // namespace

double PqToNits(double signal) {
  const double p = std::pow(std::clamp(signal, 0.0, 1.0), 1 / kPqM2);
  return kPqPeak * std::pow(std::max(p - kPqC1, 0.0) / (kPqC2 - kPqC3 * p), 1 / kPqM1);
}

double NitsToPq(double nits) {
  const double y = std::pow(std::clamp(nits / kPqPeak, 0.0, 1.0), kPqM1);
  return std::pow((kPqC1 + kPqC2 * y) / (1 + kPqC3 * y), kPqM2);
}

double HlgToScene(double signal) {
  const double e = std::clamp(signal, 0.0, 1.0);
  if (e <= 0.5) return e * e / 3;
  return (std::exp((e - kHlgC) / kHlgA) + kHlgB) / 12;
}

double HlgSystemGamma(double peakNits) {
  return 1.2 + 0.42 * std::log10(peakNits / 1000);
}

HdrToneMap::HdrToneMap(double sourcePeakNits)
    : sourcePq_(NitsToPq(sourcePeakNits)),
      targetPq_(NitsToPq(kSdrWhiteNits)),
      knee_(0),
      pass_(sourcePeakNits <= kSdrWhiteNits) {
  const double most = targetPq_ / sourcePq_;
  knee_ = 1.5 * most - 0.5;
}

double HdrToneMap::operator()(double nits) const {
  if (pass_) return std::min(nits, kSdrWhiteNits);
  const double most = targetPq_ / sourcePq_;
  const double e = std::min(NitsToPq(nits) / sourcePq_, 1.0);
  if (e < knee_) return nits;
  const double t = (e - knee_) / (1 - knee_);
  const double t2 = t * t;
  const double t3 = t2 * t;
  const double mapped =
      (2 * t3 - 3 * t2 + 1) * knee_ + (t3 - 2 * t2 + t) * (1 - knee_) + (-2 * t3 + 3 * t2) * most;
  return std::min(PqToNits(mapped * sourcePq_), kSdrWhiteNits);
}

}  // namespace vistrama
