#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "doubles/made_profiles.h"
#include "integration/pictures/colour/colour_pictures.h"
#include "platform/pictures/colour/colour_source.h"
#include "platform/pictures/colour/hdr_tone_map.h"
#include "platform/pictures/picture_loading.h"

namespace vistrama {
namespace {

using testing::JpegOf;
using testing::MadeProfile;
using testing::PngChunk;
using testing::PngOf;
using testing::ProfileBytes;
using testing::Samples;

// The largest of the channels' mean absolute differences, 0 to 255.
double MeanDifference(const QImage& shown, const QImage& reference) {
  EXPECT_EQ(shown.size(), reference.size());
  if (shown.size() != reference.size()) return 255;
  double sums[3] = {0, 0, 0};
  for (int y = 0; y < shown.height(); ++y) {
    const auto* a = reinterpret_cast<const std::uint8_t*>(shown.constScanLine(y));
    const auto* b = reinterpret_cast<const std::uint8_t*>(reference.constScanLine(y));
    for (int x = 0; x < shown.width() * 4; ++x) {
      if (x % 4 != 3) sums[x % 4] += std::abs(a[x] - b[x]);
    }
  }
  const double pixels = static_cast<double>(shown.width()) * shown.height();
  return *std::max_element(sums, sums + 3) / pixels;
}

// The picture in `bytes` as the show loads it, drawn at its own size or at half of it.
QImage Shown(const QByteArray& bytes, bool half) {
  QTemporaryDir folder;
  const QString path = folder.filePath("picture");
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  file.close();
  return LoadPictureFile(path.toStdString(),
                         [half](QSize natural) { return half ? natural / 2 : natural; })
      .pixels;
}

// The reference fitted as the show fits a picture: averaged down to the drawn size.
QImage Fitted(const QImage& reference, bool half) {
  if (!half) return reference;
  return reference.scaled(reference.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// kJpegYcck: CMYK stored as YCCK, as Photoshop writes it.
enum class Carrier { kJpeg, kPng, kTiff, kWebp, kJpegYcck };

struct ProfiledCase {
  Carrier carrier;
  MadeProfile profile;
  int depth;
};

void PrintTo(const ProfiledCase& c, std::ostream* out) {
  static const char* const kNames[] = {"JPEG ", "PNG ", "TIFF ", "WebP ", "YCCK JPEG "};
  *out << kNames[static_cast<int>(c.carrier)] << testing::NameOf(c.profile) << " " << c.depth
       << "-bit";
}

int ChannelsOf(MadeProfile profile) {
  if (profile == MadeProfile::kLinearGrey) return 1;
  return profile == MadeProfile::kCmyk ? 4 : 3;
}

// JPEG's CMYK is Adobe's, 255 less the ink; TIFF's the ink.
cmsUInt32Number FormatOf(const Samples& samples, Carrier carrier = Carrier::kJpeg) {
  switch (samples.channels) {
    case 1:
      return samples.depth == 8 ? TYPE_GRAY_8 : TYPE_GRAY_16;
    case 3:
      return samples.depth == 8 ? TYPE_RGB_8 : TYPE_RGB_16;
    default:
      return carrier == Carrier::kTiff ? TYPE_CMYK_8 : TYPE_CMYK_8_REV;
  }
}

class ProfiledPicture : public ::testing::TestWithParam<ProfiledCase> {};

// Each picture, drawn at its size and at half of it, is lcms2's conversion of its samples
// to sRGB, fitted the same way, within two steps.
TEST_P(ProfiledPicture, IsShownAsLcmsConvertsItToSrgb) {
  const ProfiledCase& c = GetParam();
  const ProfileBytes profile = testing::ProfileOf(c.profile);
  const Samples samples = testing::Sweep(ChannelsOf(c.profile), c.depth);
  QByteArray file;
  Samples stored = samples;
  if (c.carrier == Carrier::kJpeg || c.carrier == Carrier::kJpegYcck) {
    file = JpegOf(samples, profile, c.carrier == Carrier::kJpegYcck ? JCS_YCCK : JCS_UNKNOWN);
    stored = testing::JpegSamples(file);
  } else if (c.carrier == Carrier::kPng) {
    file = PngOf(samples, testing::IccpChunk(profile));
  } else if (c.carrier == Carrier::kTiff) {
    file = testing::TiffOf(samples, profile);
  } else {
    file = testing::WebpOf(samples, profile);
  }
  const QImage reference = testing::ReferenceSrgb(profile, FormatOf(stored, c.carrier),
                                                  stored.bytes.data(), stored.width, stored.height);
  for (const bool half : {false, true}) {
    const QImage shown = Shown(file, half);
    EXPECT_LE(MeanDifference(shown, Fitted(reference, half)), 2.0) << (half ? "half" : "whole");
    // The reference must differ from the samples taken as sRGB, or the case shows nothing.
    if (!half && stored.channels == 3) {
      const QImage plain =
          testing::ReferenceSrgb(testing::Saved(cmsCreate_sRGBProfile()), FormatOf(stored),
                                 stored.bytes.data(), stored.width, stored.height);
      EXPECT_GT(MeanDifference(plain, reference), 3.0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, ProfiledPicture,
    ::testing::Values(ProfiledCase{Carrier::kJpeg, MadeProfile::kDisplayP3, 8},
                      ProfiledCase{Carrier::kJpeg, MadeProfile::kAdobeRgb, 8},
                      ProfiledCase{Carrier::kJpeg, MadeProfile::kRec2020, 8},
                      ProfiledCase{Carrier::kJpeg, MadeProfile::kProPhoto, 8},
                      ProfiledCase{Carrier::kJpeg, MadeProfile::kLinearGrey, 8},
                      ProfiledCase{Carrier::kJpeg, MadeProfile::kCmyk, 8},
                      ProfiledCase{Carrier::kJpegYcck, MadeProfile::kCmyk, 8},
                      ProfiledCase{Carrier::kPng, MadeProfile::kDisplayP3, 8},
                      ProfiledCase{Carrier::kPng, MadeProfile::kAdobeRgb, 8},
                      ProfiledCase{Carrier::kPng, MadeProfile::kRec2020, 16},
                      ProfiledCase{Carrier::kPng, MadeProfile::kProPhoto, 16},
                      ProfiledCase{Carrier::kPng, MadeProfile::kLinearRgb, 8},
                      ProfiledCase{Carrier::kPng, MadeProfile::kLinearRgb, 16},
                      ProfiledCase{Carrier::kPng, MadeProfile::kLinearGrey, 8},
                      ProfiledCase{Carrier::kPng, MadeProfile::kLinearGrey, 16},
                      ProfiledCase{Carrier::kTiff, MadeProfile::kDisplayP3, 8},
                      ProfiledCase{Carrier::kTiff, MadeProfile::kAdobeRgb, 16},
                      ProfiledCase{Carrier::kTiff, MadeProfile::kLinearGrey, 8},
                      ProfiledCase{Carrier::kTiff, MadeProfile::kCmyk, 8},
                      ProfiledCase{Carrier::kWebp, MadeProfile::kDisplayP3, 8},
                      ProfiledCase{Carrier::kWebp, MadeProfile::kProPhoto, 8}));

QByteArray CarriedIn(Carrier carrier, const Samples& samples, const ProfileBytes& profile) {
  switch (carrier) {
    case Carrier::kJpeg:
    case Carrier::kJpegYcck:
      return JpegOf(samples, profile);
    case Carrier::kPng:
      return PngOf(samples, profile.empty() ? QByteArray() : testing::IccpChunk(profile));
    case Carrier::kTiff:
      return testing::TiffOf(samples, profile);
    case Carrier::kWebp:
      return testing::WebpOf(samples, profile);
  }
  return {};
}

// A damaged or hostile profile is passed over: the picture is shown as it is without one.
TEST(ColourManaged, ShowsPicturesWithHostileProfilesAsSrgb) {
  ProfileBytes hostile = testing::ProfileOf(MadeProfile::kDisplayP3);
  // More tags than the profile could hold, each claiming almost 4 GB.
  for (int i = 0; i < 4; ++i) hostile[static_cast<size_t>(128 + i)] = 0x7F;
  for (size_t at = 132 + 8; at + 4 <= hostile.size(); at += 12) {
    for (size_t i = 0; i < 4; ++i) hostile[at + i] = 0xFF;
  }
  const Samples samples = testing::Sweep(3, 8);
  for (const Carrier carrier : {Carrier::kJpeg, Carrier::kPng, Carrier::kTiff, Carrier::kWebp}) {
    const QImage plain = Shown(CarriedIn(carrier, samples, {}), false);
    const QImage shown = Shown(CarriedIn(carrier, samples, hostile), false);
    EXPECT_EQ(MeanDifference(shown, plain), 0.0) << static_cast<int>(carrier);
  }
}

// A profile whose segments come to more than a profile may take is dropped as they come,
// and the picture shown as without it: here a good one padded to 4.5 MB over 70 segments.
TEST(ColourManagedJpeg, DropsAProfileOverTheLimit) {
  ProfileBytes profile = testing::ProfileOf(MadeProfile::kDisplayP3);
  profile.resize(4500000, 0x5A);
  const auto size = static_cast<std::uint32_t>(profile.size());
  for (size_t i = 0; i < 4; ++i) profile[i] = static_cast<std::uint8_t>(size >> (24 - 8 * i));
  const Samples samples = testing::Sweep(3, 8);
  EXPECT_EQ(
      MeanDifference(Shown(JpegOf(samples, profile), false), Shown(JpegOf(samples, {}), false)),
      0.0);
}

// A profile larger than one segment holds comes in several, and is put back together in
// their numbered order.
TEST(ColourManagedJpeg, TakesAProfileSplitOverSegments) {
  ProfileBytes profile = testing::ProfileOf(MadeProfile::kDisplayP3);
  // Private data after the tags, as profiles of printers and cameras carry, takes the
  // profile over one segment's 65,519 bytes.
  profile.resize(150000, 0x5A);
  const std::uint32_t size = static_cast<std::uint32_t>(profile.size());
  for (int i = 0; i < 4; ++i)
    profile[static_cast<size_t>(i)] = static_cast<std::uint8_t>(size >> (24 - 8 * i));
  const Samples samples = testing::Sweep(3, 8);
  const QByteArray file = JpegOf(samples, profile);
  const Samples stored = testing::JpegSamples(file);
  const QImage reference =
      testing::ReferenceSrgb(testing::ProfileOf(MadeProfile::kDisplayP3), TYPE_RGB_8,
                             stored.bytes.data(), stored.width, stored.height);
  EXPECT_LE(MeanDifference(Shown(file, false), reference), 2.0);
}

// HDR gradients in a 16-bit PNG with cICP: BT.2020 light in PQ or HLG, across from black to
// far over the SDR white, in grey and in three colours.
Samples HdrRamp() {
  Samples samples{128, 32, 3, 16, std::vector<std::uint8_t>(128 * 32 * 3 * 2)};
  static constexpr double kBands[4][3] = {{1, 1, 1}, {1, 0.3, 0.2}, {0.2, 1, 0.4}, {0.3, 0.4, 1}};
  for (int y = 0; y < samples.height; ++y) {
    for (int x = 0; x < samples.width; ++x) {
      for (int c = 0; c < 3; ++c) {
        const double signal = 0.9 * x / (samples.width - 1.0) * kBands[y / 8][c];
        samples.Sample16(x, y)[c] = static_cast<std::uint16_t>(signal * 65535 + 0.5);
      }
    }
  }
  return samples;
}

// The stated operator worked out pixel by pixel: light from the signal (HLG through its
// OOTF on a 1000 cd/m² display), BT.2390's EETF on the largest channel, BT.2020 to sRGB by
// lcms2.
QImage HdrReference(const Samples& samples, int transfer, double peak) {
  static constexpr double kLuma[3] = {0.2627, 0.6780, 0.0593};
  const HdrToneMap tone(peak);
  std::vector<float> light;
  for (int y = 0; y < samples.height; ++y) {
    for (int x = 0; x < samples.width; ++x) {
      double rgb[3];
      const std::uint16_t* sample = const_cast<Samples&>(samples).Sample16(x, y);
      for (int c = 0; c < 3; ++c) {
        const double signal = sample[c] / 65535.0;
        rgb[c] = transfer == kTransferPq ? PqToNits(signal) : HlgToScene(signal);
      }
      if (transfer == kTransferHlg) {
        const double luma = kLuma[0] * rgb[0] + kLuma[1] * rgb[1] + kLuma[2] * rgb[2];
        const double gain = luma > 0 ? 1000 * std::pow(luma, HlgSystemGamma(1000) - 1) : 0;
        for (double& value : rgb) value *= gain;
      }
      const double most = std::max({rgb[0], rgb[1], rgb[2]});
      const double scale = most > 0 ? tone(most) / most / kSdrWhiteNits : 0;
      for (double value : rgb) light.push_back(static_cast<float>(value * scale));
    }
  }
  static constexpr double k2020[8] = {0.3127, 0.3290, 0.708, 0.292, 0.170, 0.797, 0.131, 0.046};
  const ProfileBytes linear2020 =
      testing::Saved(testing::RgbProfileOf(k2020, cmsBuildGamma(nullptr, 1)));
  return testing::ReferenceSrgb(linear2020, TYPE_RGB_FLT, light.data(), samples.width,
                                samples.height);
}

struct HdrCase {
  const char* name;
  int transfer;
  std::uint32_t maxContentLight;
  double peak;
};

void PrintTo(const HdrCase& c, std::ostream* out) {
  *out << c.name;
}

class HdrPicture : public ::testing::TestWithParam<HdrCase> {};

TEST_P(HdrPicture, IsToneMappedToSdr) {
  const HdrCase& c = GetParam();
  const Samples samples = HdrRamp();
  QByteArray side =
      PngChunk("cICP", QByteArray("\x09", 1) + QByteArray(1, static_cast<char>(c.transfer)) +
                           QByteArray("\x00\x01", 2));
  if (c.maxContentLight != 0) {
    side += PngChunk("cLLi", testing::BigEndian32(c.maxContentLight * 10000) +
                                 testing::BigEndian32(100 * 10000));
  }
  const QByteArray file = PngOf(samples, side);
  const QImage reference = HdrReference(samples, c.transfer, c.peak);
  for (const bool half : {false, true}) {
    EXPECT_LE(MeanDifference(Shown(file, half), Fitted(reference, half)), 2.0)
        << (half ? "half" : "whole");
  }
}

INSTANTIATE_TEST_SUITE_P(Transfers, HdrPicture,
                         ::testing::Values(HdrCase{"PQ", kTransferPq, 0, 1000},
                                           HdrCase{"PQ with its light level", kTransferPq, 4000,
                                                   4000},
                                           HdrCase{"HLG", kTransferHlg, 0, 1000}));

}  // namespace
}  // namespace vistrama
