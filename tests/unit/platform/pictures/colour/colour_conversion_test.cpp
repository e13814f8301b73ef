#include "platform/pictures/colour/colour_conversion.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <thread>
#include <vector>

#include "doubles/made_profiles.h"
#include "platform/pictures/colour/display_profile.h"
#include "platform/pictures/colour/hdr_tone_map.h"

namespace vistrama {
namespace {

using testing::MadeProfile;
using testing::ProfileBytes;

std::uint32_t Read32(const ProfileBytes& bytes, size_t at) {
  return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
         (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
}

void Write32(ProfileBytes& bytes, size_t at, std::uint32_t value) {
  for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// Where the data of the tag `signature` starts, from the profile's table of tags.
size_t TagOffset(const ProfileBytes& bytes, std::uint32_t signature) {
  const std::uint32_t count = Read32(bytes, 128);
  for (size_t i = 0; i < count; ++i) {
    if (Read32(bytes, 132 + 12 * i) == signature) return Read32(bytes, 136 + 12 * i);
  }
  ADD_FAILURE() << "no such tag";
  return 0;
}

ColourSource WithProfile(ProfileBytes icc,
                         ColourSource::Samples samples = ColourSource::Samples::kRgb) {
  ColourSource source;
  source.samples = samples;
  source.icc = std::move(icc);
  return source;
}

struct HostileCase {
  const char* name;
  std::function<ColourSource()> source;
  ColourRows rows = ColourRows::kBgrx8;
};

void PrintTo(const HostileCase& c, std::ostream* out) {
  *out << c.name;
}

std::int64_t PeakKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

class UnusableColours : public ::testing::TestWithParam<HostileCase> {};

// The picture is then shown as sRGB: no conversion, and no more memory than a real
// profile's conversion takes.
TEST_P(UnusableColours, LeaveThePictureInSrgb) {
  const std::int64_t before = PeakKb();
  EXPECT_EQ(ColourConversion::For(GetParam().source(), GetParam().rows), nullptr);
  EXPECT_LT(PeakKb() - before, 64 * 1024);
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, UnusableColours,
    ::testing::Values(HostileCase{"cut short",
                                  [] {
                                    ProfileBytes p3 = testing::ProfileOf(MadeProfile::kDisplayP3);
                                    p3.resize(p3.size() / 2);
                                    return WithProfile(p3);
                                  }},
                      HostileCase{"a huge tag count",
                                  [] {
                                    ProfileBytes p3 = testing::ProfileOf(MadeProfile::kDisplayP3);
                                    Write32(p3, 128, 0x7FFFFFFF);
                                    return WithProfile(p3);
                                  }},
                      HostileCase{"a tag that claims more than the profile holds",
                                  [] {
                                    ProfileBytes p3 = testing::ProfileOf(MadeProfile::kDisplayP3);
                                    const std::uint32_t count = Read32(p3, 128);
                                    for (size_t i = 0; i < count; ++i)
                                      Write32(p3, 140 + 12 * i, 0xFFFFFF00);
                                    return WithProfile(p3);
                                  }},
                      HostileCase{"a table of hundreds of megabytes in a few bytes",
                                  [] {
                                    ProfileBytes cmyk = testing::ProfileOf(MadeProfile::kCmyk);
                                    // lut16Type: its grid points a side, after the type, reserved
                                    // bytes and the channel counts.
                                    cmyk[TagOffset(cmyk, cmsSigAToB0Tag) + 10] = 90;
                                    return WithProfile(cmyk, ColourSource::Samples::kCmyk);
                                  },
                                  ColourRows::kCmyk8},
                      HostileCase{"bytes that are no profile",
                                  [] {
                                    ProfileBytes noise(4000);
                                    for (size_t i = 0; i < noise.size(); ++i) {
                                      noise[i] = static_cast<std::uint8_t>(i * 7919 >> 3);
                                    }
                                    return WithProfile(noise);
                                  }},
                      HostileCase{"over the limit of a profile",
                                  [] {
                                    ProfileBytes p3 = testing::ProfileOf(MadeProfile::kDisplayP3);
                                    p3.resize(kMostColourProfileBytes + 1);
                                    Write32(p3, 0, static_cast<std::uint32_t>(p3.size()));
                                    return WithProfile(p3);
                                  }},
                      HostileCase{
                          "a grey profile for colours",
                          [] { return WithProfile(testing::ProfileOf(MadeProfile::kLinearGrey)); }},
                      HostileCase{"a colour profile for CMYK",
                                  [] {
                                    return WithProfile(testing::ProfileOf(MadeProfile::kDisplayP3),
                                                       ColourSource::Samples::kCmyk);
                                  },
                                  ColourRows::kCmyk8},
                      HostileCase{"unknown code points",
                                  [] {
                                    ColourSource source;
                                    source.codePoints =
                                        ColourSource::CodePoints{.primaries = 99, .transfer = 13};
                                    return source;
                                  }},
                      HostileCase{"a gamma of nothing", [] {
                                    ColourSource source;
                                    source.gamma = 0;
                                    return source;
                                  }}));

struct SrgbCase {
  const char* name;
  std::function<ColourSource()> source;
};

void PrintTo(const SrgbCase& c, std::ostream* out) {
  *out << c.name;
}

class SrgbAlready : public ::testing::TestWithParam<SrgbCase> {};

// The common case costs nothing: no conversion at all.
TEST_P(SrgbAlready, NeedsNoConversion) {
  EXPECT_EQ(ColourConversion::For(GetParam().source(), ColourRows::kBgrx8), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Descriptions, SrgbAlready,
    ::testing::Values(SrgbCase{"sRGB's profile",
                               [] { return WithProfile(testing::Saved(cmsCreate_sRGBProfile())); }},
                      SrgbCase{"gamma 1/2.2 alone",
                               [] {
                                 ColourSource source;
                                 source.gamma = 0.45455;
                                 return source;
                               }},
                      SrgbCase{"BT.709 primaries with sRGB's transfer", [] {
                                 ColourSource source;
                                 source.codePoints =
                                     ColourSource::CodePoints{.primaries = 1, .transfer = 13};
                                 return source;
                               }}));

// Linear light is converted before averaging, where its dark steps are wide; a gamma curve
// after, at the drawn size.
TEST(ColourConversion, ConvertsSteepCurvesBeforeScaling) {
  ColourSource linear;
  linear.gamma = 1.0;
  const auto steep = ColourConversion::For(linear, ColourRows::kBgrx8);
  ASSERT_NE(steep, nullptr);
  EXPECT_TRUE(steep->BeforeScaling());
  const auto p3 = ColourConversion::For(WithProfile(testing::ProfileOf(MadeProfile::kDisplayP3)),
                                        ColourRows::kBgrx8);
  ASSERT_NE(p3, nullptr);
  EXPECT_FALSE(p3->BeforeScaling());
}

// Two decoding threads making and using conversions at once, of good and hostile profiles,
// each get what they would alone.
TEST(ColourConversion, ServesTwoThreadsAtOnce) {
  const ColourSource good = WithProfile(testing::ProfileOf(MadeProfile::kAdobeRgb));
  ProfileBytes cut = testing::ProfileOf(MadeProfile::kRec2020);
  cut.resize(cut.size() - 40);
  const ColourSource bad = WithProfile(cut);
  const std::vector<std::uint8_t> row = {10, 120, 240, 255, 200, 30, 60, 255};
  std::vector<std::uint8_t> expected(8);
  ColourConversion::For(good, ColourRows::kBgrx8)->Convert(row.data(), expected.data(), 2);
  const auto work = [&] {
    for (int i = 0; i < 200; ++i) {
      EXPECT_EQ(ColourConversion::For(bad, ColourRows::kBgrx8), nullptr);
      // More descriptions than the cache keeps: made and dropped while the other thread
      // uses its own.
      ColourSource gamma;
      gamma.gamma = 0.3 + 0.01 * (i % 12);
      EXPECT_NE(ColourConversion::For(gamma, ColourRows::kBgrx8), nullptr);
      const auto conversion = ColourConversion::For(good, ColourRows::kBgrx8);
      ASSERT_NE(conversion, nullptr);
      std::vector<std::uint8_t> out(8);
      conversion->Convert(row.data(), out.data(), 2);
      EXPECT_EQ(out, expected);
    }
  };
  std::thread other(work);
  work();
  other.join();
}

// lcms2's own conversion of 8-bit BGRX from one profile to another.
std::vector<std::uint8_t> Converted(const ProfileBytes& from, const ProfileBytes& to,
                                    const std::vector<std::uint8_t>& row) {
  cmsHPROFILE source =
      cmsOpenProfileFromMem(from.data(), static_cast<cmsUInt32Number>(from.size()));
  cmsHPROFILE target = cmsOpenProfileFromMem(to.data(), static_cast<cmsUInt32Number>(to.size()));
  cmsHTRANSFORM transform =
      cmsCreateTransform(source, TYPE_BGRA_8, target, TYPE_BGRA_8, INTENT_PERCEPTUAL, 0);
  std::vector<std::uint8_t> out = row;
  cmsDoTransform(transform, row.data(), out.data(), static_cast<cmsUInt32Number>(row.size() / 4));
  cmsDeleteTransform(transform);
  cmsCloseProfile(source);
  cmsCloseProfile(target);
  return out;
}

void ExpectWithinAStep(const std::vector<std::uint8_t>& actual,
                       const std::vector<std::uint8_t>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1) << i;
}

// Where the desktop publishes the display's profile, every picture is brought to it, sRGB
// ones too; a profile that cannot be used leaves the display in sRGB.
TEST(ColourConversion, ConvertsToThePublishedDisplayProfile) {
  struct Restore {
    ~Restore() { SetDisplayProfile({}); }
  } restore;
  const ProfileBytes adobe = testing::ProfileOf(MadeProfile::kAdobeRgb);
  const ProfileBytes p3 = testing::ProfileOf(MadeProfile::kDisplayP3);
  const ProfileBytes srgb = testing::Saved(cmsCreate_sRGBProfile());
  const std::vector<std::uint8_t> row = {10, 120, 240, 255, 200, 30, 60, 255, 90, 90, 90, 255};
  SetDisplayProfile(adobe);
  std::vector<std::uint8_t> out(row.size());
  const auto plain = ColourConversion::For(ColourSource{}, ColourRows::kBgrx8);
  ASSERT_NE(plain, nullptr);
  plain->Convert(row.data(), out.data(), 3);
  ExpectWithinAStep(out, Converted(srgb, adobe, row));
  ColourConversion::For(WithProfile(p3), ColourRows::kBgrx8)->Convert(row.data(), out.data(), 3);
  ExpectWithinAStep(out, Converted(p3, adobe, row));
  ProfileBytes cut = adobe;
  cut.resize(cut.size() / 2);
  SetDisplayProfile(cut);
  EXPECT_EQ(ColourConversion::For(ColourSource{}, ColourRows::kBgrx8), nullptr);
}

TEST(HdrToneMap, KeepsDarkLightAndBringsThePeakToSdrWhite) {
  const HdrToneMap tone(1000);
  EXPECT_NEAR(tone(50), 50, 1e-6);
  EXPECT_NEAR(tone(1000), kSdrWhiteNits, 0.5);
  EXPECT_LE(tone(5000), kSdrWhiteNits);
  double last = 0;
  for (double nits = 1; nits <= 1000; nits *= 1.1) {
    EXPECT_GT(tone(nits), last) << nits;
    last = tone(nits);
  }
  EXPECT_NEAR(PqToNits(NitsToPq(203)), 203, 1e-6);
  EXPECT_NEAR(HlgToScene(0.5), 1.0 / 12, 1e-9);
  // Content no brighter than SDR white passes as it is.
  EXPECT_NEAR(HdrToneMap(150)(120), 120, 1e-9);
}

}  // namespace
}  // namespace vistrama
