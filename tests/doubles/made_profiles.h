#pragma once

#include <lcms2.h>

#include <QImage>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// Colour profiles made with lcms2 for the tests, and lcms2's own conversion of samples in
// them to sRGB, the reference that the show's pictures are held to.
namespace vistrama::testing {

using ProfileBytes = std::vector<std::uint8_t>;

enum class MadeProfile {
  kDisplayP3,
  kAdobeRgb,
  kRec2020,
  kProPhoto,
  kLinearRgb,
  kLinearGrey,
  kCmyk
};

inline std::string NameOf(MadeProfile profile) {
  static const char* const kNames[] = {"DisplayP3", "AdobeRgb",   "Rec2020", "ProPhoto",
                                       "LinearRgb", "LinearGrey", "Cmyk"};
  return kNames[static_cast<int>(profile)];
}

inline ProfileBytes Saved(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(profile, nullptr, &size);
  ProfileBytes bytes(size);
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  return bytes;
}

inline cmsHPROFILE RgbProfileOf(const double (&xy)[8], cmsToneCurve* curve) {
  const cmsCIExyY white{xy[0], xy[1], 1};
  const cmsCIExyYTRIPLE primaries{{xy[2], xy[3], 1}, {xy[4], xy[5], 1}, {xy[6], xy[7], 1}};
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsFreeToneCurve(curve);
  return profile;
}

inline cmsToneCurve* SrgbCurve() {
  const double parameters[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
  return cmsBuildParametricToneCurve(nullptr, 4, parameters);
}

// A CMYK printer's profile of lcms2's making: a table from ink to Lab in which each ink
// takes away more than its own primary (cyan some green, magenta some blue), as real inks
// do.
inline ProfileBytes CmykProfile() {
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHTRANSFORM toLab =
      cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_PERCEPTUAL, 0);
  cmsCloseProfile(lab);
  cmsCloseProfile(srgb);
  cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
  cmsSetProfileVersion(profile, 2.1);
  cmsSetDeviceClass(profile, cmsSigOutputClass);
  cmsSetColorSpace(profile, cmsSigCmykData);
  cmsSetPCS(profile, cmsSigLabData);
  cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 4, 3);
  cmsStage* table = cmsStageAllocCLut16bit(nullptr, 9, 4, 3, nullptr);
  cmsStageSampleCLut16bit(
      table,
      [](const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) -> cmsInt32Number {
        const double c = in[0] / 65535.0, m = in[1] / 65535.0, y = in[2] / 65535.0,
                     k = in[3] / 65535.0;
        const double rgb[3] = {(1 - c) * (1 - 0.1 * m) * (1 - k), (1 - m) * (1 - 0.3 * c) * (1 - k),
                               (1 - y) * (1 - 0.25 * m) * (1 - 0.1 * c) * (1 - k)};
        cmsCIELab lab;
        cmsDoTransform(static_cast<cmsHTRANSFORM>(cargo), rgb, &lab, 1);
        cmsFloat2LabEncoded(out, &lab);
        return 1;
      },
      toLab, 0);
  cmsPipelineInsertStage(pipeline, cmsAT_BEGIN, table);
  cmsWriteTag(profile, cmsSigAToB0Tag, pipeline);
  cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
  cmsPipelineFree(pipeline);
  cmsDeleteTransform(toLab);
  return Saved(profile);
}

inline ProfileBytes ProfileOf(MadeProfile made) {
  static constexpr double kP3[8] = {0.3127, 0.3290, 0.680, 0.320, 0.265, 0.690, 0.150, 0.060};
  static constexpr double kAdobe[8] = {0.3127, 0.3290, 0.64, 0.33, 0.21, 0.71, 0.15, 0.06};
  static constexpr double k2020[8] = {0.3127, 0.3290, 0.708, 0.292, 0.170, 0.797, 0.131, 0.046};
  static constexpr double kProPhoto[8] = {0.3457, 0.3585, 0.7347, 0.2653,
                                          0.1596, 0.8404, 0.0366, 0.0001};
  static constexpr double k709[8] = {0.3127, 0.3290, 0.64, 0.33, 0.30, 0.60, 0.15, 0.06};
  const double bt709Curve[5] = {1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081};
  switch (made) {
    case MadeProfile::kDisplayP3:
      return Saved(RgbProfileOf(kP3, SrgbCurve()));
    case MadeProfile::kAdobeRgb:
      return Saved(RgbProfileOf(kAdobe, cmsBuildGamma(nullptr, 2.2)));
    case MadeProfile::kRec2020:
      return Saved(RgbProfileOf(k2020, cmsBuildParametricToneCurve(nullptr, 4, bt709Curve)));
    case MadeProfile::kProPhoto:
      return Saved(RgbProfileOf(kProPhoto, cmsBuildGamma(nullptr, 1.8)));
    case MadeProfile::kLinearRgb:
      return Saved(RgbProfileOf(k709, cmsBuildGamma(nullptr, 1)));
    case MadeProfile::kLinearGrey: {
      cmsToneCurve* curve = cmsBuildGamma(nullptr, 1);
      cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
      cmsFreeToneCurve(curve);
      return Saved(profile);
    }
    case MadeProfile::kCmyk:
      return CmykProfile();
  }
  std::abort();
}

// `count` samples of `format` under `profile` as lcms2 turns them into sRGB, a picture of
// `width` pixels a row.
inline QImage ReferenceSrgb(const ProfileBytes& profile, cmsUInt32Number format,
                            const void* samples, int width, int height) {
  cmsHPROFILE source =
      cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size()));
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHTRANSFORM transform =
      cmsCreateTransform(source, format, srgb, TYPE_BGRA_8, INTENT_PERCEPTUAL, 0);
  cmsCloseProfile(source);
  cmsCloseProfile(srgb);
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  if (transform == nullptr) return image;
  const std::size_t rowBytes =
      static_cast<std::size_t>(width) * T_BYTES(format) * (T_CHANNELS(format) + T_EXTRA(format));
  for (int y = 0; y < height; ++y) {
    cmsDoTransform(transform, static_cast<const std::uint8_t*>(samples) + rowBytes * y,
                   image.scanLine(y), static_cast<cmsUInt32Number>(width));
  }
  cmsDeleteTransform(transform);
  return image;
}

}  // namespace vistrama::testing
