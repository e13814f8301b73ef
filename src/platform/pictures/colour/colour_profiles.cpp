#include "platform/pictures/colour/colour_profiles.h"

#include <cmath>

#include "platform/pictures/colour/colour_limits.h"

namespace vistrama {
namespace {

constexpr double kBt709[8] = {0.3127, 0.3290, 0.64, 0.33, 0.30, 0.60, 0.15, 0.06};
constexpr double kBt470Bg[8] = {0.3127, 0.3290, 0.64, 0.33, 0.29, 0.60, 0.15, 0.06};
constexpr double kSmpte170[8] = {0.3127, 0.3290, 0.630, 0.340, 0.310, 0.595, 0.155, 0.070};
constexpr double kBt2020[8] = {0.3127, 0.3290, 0.708, 0.292, 0.170, 0.797, 0.131, 0.046};
constexpr double kDciP3[8] = {0.314, 0.351, 0.680, 0.320, 0.265, 0.690, 0.150, 0.060};
constexpr double kDisplayP3[8] = {0.3127, 0.3290, 0.680, 0.320, 0.265, 0.690, 0.150, 0.060};

const double* PrimariesOf(int code) {
  switch (code) {
    case 1:
      return kBt709;
    case 5:
      return kBt470Bg;
    case 6:
    case 7:
      return kSmpte170;
    case 9:
      return kBt2020;
    case 11:
      return kDciP3;
    case 12:
      return kDisplayP3;
    default:
      return nullptr;
  }
}

// sRGB's curve, which also stands for BT.709's family: that is a camera's curve, and
// screens show such pictures with sRGB's or their own, as browsers do.
cmsToneCurve* SrgbCurve(cmsContext context) {
  const double parameters[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
  return cmsBuildParametricToneCurve(context, 4, parameters);
}

cmsToneCurve* PowerCurve(cmsContext context, double power) {
  return cmsBuildGamma(context, power);
}

bool KnownTransfer(int transfer) {
  switch (transfer) {
    case 1:
    case 4:
    case 5:
    case 6:
    case 8:
    case 13:
    case 14:
    case 15:
    case kTransferPq:
    case kTransferHlg:
      return true;
    default:
      return false;
  }
}

// The curve of a transfer code point: PQ and HLG are linear here, their curves the
// caller's.
cmsToneCurve* CurveOf(cmsContext context, int transfer) {
  switch (transfer) {
    case 1:
    case 6:
    case 13:
    case 14:
    case 15:
      return SrgbCurve(context);
    case 4:
      return PowerCurve(context, 2.2);
    case 5:
      return PowerCurve(context, 2.8);
    case 8:
    case kTransferPq:
    case kTransferHlg:
      return PowerCurve(context, 1);
    default:
      return nullptr;
  }
}

bool Near(const double* a, const double* b, double within) {
  for (int i = 0; i < 8; ++i) {
    if (std::fabs(a[i] - b[i]) > within) return false;
  }
  return true;
}

SourceColours FromCodePoints(cmsContext context, const ColourSource::CodePoints& points) {
  const double* primaries = PrimariesOf(points.primaries);
  if (primaries == nullptr) return {};
  if (primaries == kBt709 && points.transfer == 13) return {};
  cmsToneCurve* curve = CurveOf(context, points.transfer);
  if (curve == nullptr) return {};
  double xy[8];
  for (int i = 0; i < 8; ++i) xy[i] = primaries[i];
  SourceColours colours{.profile = RgbProfile(context, xy, curve)};
  cmsFreeToneCurve(curve);
  if (points.transfer == kTransferPq || points.transfer == kTransferHlg) {
    colours.hdrTransfer = points.transfer;
  }
  return colours;
}

bool FitsSamples(cmsHPROFILE profile, ColourSource::Samples samples) {
  const cmsColorSpaceSignature space = cmsGetColorSpace(profile);
  switch (samples) {
    case ColourSource::Samples::kRgb:
      return space == cmsSigRgbData;
    case ColourSource::Samples::kGrey:
      return space == cmsSigGrayData;
    case ColourSource::Samples::kCmyk:
      return space == cmsSigCmykData;
  }
  return false;
}

cmsHPROFILE FromIcc(cmsContext context, const ColourSource& source) {
  if (source.icc.empty() || source.icc.size() > kMostColourProfileBytes) return nullptr;
  cmsHPROFILE profile = cmsOpenProfileFromMemTHR(context, source.icc.data(),
                                                 static_cast<cmsUInt32Number>(source.icc.size()));
  if (profile != nullptr && !FitsSamples(profile, source.samples)) {
    cmsCloseProfile(profile);
    return nullptr;
  }
  return profile;
}

cmsHPROFILE FromGamma(cmsContext context, const ColourSource& source) {
  const double gamma = *source.gamma;
  if (!(gamma > 0.01 && gamma <= 10)) return nullptr;
  double xy[8];
  for (int i = 0; i < 8; ++i) {
    xy[i] = source.chromaticities ? (*source.chromaticities)[static_cast<size_t>(i)] : kBt709[i];
  }
  if (gamma >= 0.45 && gamma <= 0.46 && Near(xy, kBt709, 0.01)) return nullptr;
  cmsToneCurve* curve = PowerCurve(context, 1 / gamma);
  if (curve == nullptr) return nullptr;
  cmsHPROFILE profile = nullptr;
  if (source.samples == ColourSource::Samples::kGrey) {
    cmsCIExyY white{xy[0], xy[1], 1};
    profile = cmsCreateGrayProfileTHR(context, &white, curve);
  } else {
    profile = RgbProfile(context, xy, curve);
  }
  cmsFreeToneCurve(curve);
  return profile;
}

}  // namespace

cmsHPROFILE RgbProfile(cmsContext context, const double (&xy)[8], cmsToneCurve* curve) {
  for (double value : xy) {
    if (!(value > 0 && value < 1)) return nullptr;
  }
  const cmsCIExyY white{xy[0], xy[1], 1};
  const cmsCIExyYTRIPLE primaries{{xy[2], xy[3], 1}, {xy[4], xy[5], 1}, {xy[6], xy[7], 1}};
  cmsToneCurve* curves[3] = {curve, curve, curve};
  return cmsCreateRGBProfileTHR(context, &white, &primaries, curves);
}

SourceColours SourceProfileOf(cmsContext context, const ColourSource& source) {
  if (source.codePoints && source.samples == ColourSource::Samples::kRgb) {
    const double* primaries = PrimariesOf(source.codePoints->primaries);
    if (primaries != nullptr && KnownTransfer(source.codePoints->transfer)) {
      return FromCodePoints(context, *source.codePoints);
    }
  }
  if (!source.icc.empty()) {
    if (cmsHPROFILE profile = FromIcc(context, source)) return {.profile = profile};
  }
  if (source.gamma && source.samples != ColourSource::Samples::kCmyk) {
    return {.profile = FromGamma(context, source)};
  }
  return {};
}

}  // namespace vistrama
