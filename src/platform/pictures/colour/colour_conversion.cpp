#include "platform/pictures/colour/colour_conversion.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/pictures/colour/colour_profiles.h"
#include "platform/pictures/colour/display_profile.h"
#include "platform/pictures/colour/hdr_tone_map.h"
#include "platform/pictures/colour/lcms_context.h"

namespace vistrama {

struct ColourConversion::Parts {
  // Declared first, so that it is deleted after the transform made in it.
  std::unique_ptr<LcmsContext> context;
  cmsHTRANSFORM transform = nullptr;
  ColourRows rows = ColourRows::kBgrx8;
  bool beforeScaling = false;
  int hdrTransfer = 0;
  // For each code value: PQ's light in cd/m², or HLG's scene light.
  std::vector<float> signal;
  // The tone map's factor for light at (i / (size - 1))^2 of the peak.
  std::vector<float> toneScale;
  double peak = 0;
  double hlgGamma = 1;

  ~Parts() {
    if (transform != nullptr) cmsDeleteTransform(transform);
  }

  double ToneScale(double light) const {
    if (light <= 0) return 1;
    const auto last = static_cast<double>(toneScale.size() - 1);
    if (light >= peak) return toneScale.back() * peak / light;
    const double at = std::sqrt(light / peak) * last;
    const auto below = static_cast<size_t>(at);
    const double part = at - static_cast<double>(below);
    const double low = toneScale[below];
    const double high = toneScale[std::min(below + 1, toneScale.size() - 1)];
    return low + (high - low) * part;
  }
};

namespace {

constexpr int kToneSteps = 1024;
// Converting a quarter of a megapixel takes about 2 ms, far more than starting a thread.
constexpr std::int64_t kLeastSharedPixels = std::int64_t{1} << 18;
// HLG's coefficients of luminance, BT.2100's own.
constexpr double kHlgLuma[3] = {0.2627, 0.6780, 0.0593};

// Most conversions a show meets are a few: a camera's, a phone's, some web pictures'. The
// cache keeps the latest ones, bounded in count and in the profile bytes it holds.
constexpr size_t kMostCached = 8;
constexpr size_t kMostCachedBytes = size_t{16} << 20;

cmsUInt32Number InputFormat(ColourRows rows, ColourSource::Samples samples, bool inverted) {
  const bool grey = samples == ColourSource::Samples::kGrey;
  switch (rows) {
    case ColourRows::kBgrx8:
      return grey ? (COLORSPACE_SH(PT_GRAY) | EXTRA_SH(3) | CHANNELS_SH(1) | BYTES_SH(1))
                  : TYPE_BGRA_8;
    case ColourRows::kBgrx16:
      return grey ? (COLORSPACE_SH(PT_GRAY) | EXTRA_SH(3) | CHANNELS_SH(1) | BYTES_SH(2))
                  : TYPE_BGRA_16;
    case ColourRows::kCmyk8:
      return inverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8;
  }
  return 0;
}

// The display's profile, or sRGB's where it publishes none or one that cannot be used.
cmsHPROFILE OutputProfile(LcmsContext& context, bool& fromDisplay) {
  const DisplayProfile display = CurrentDisplayProfile();
  if (display.icc && display.icc->size() <= kMostColourProfileBytes) {
    cmsHPROFILE profile = cmsOpenProfileFromMemTHR(
        context.Get(), display.icc->data(), static_cast<cmsUInt32Number>(display.icc->size()));
    if (profile != nullptr && cmsGetColorSpace(profile) == cmsSigRgbData &&
        cmsIsIntentSupported(profile, INTENT_PERCEPTUAL, LCMS_USED_AS_OUTPUT) &&
        !context.Failed()) {
      fromDisplay = true;
      return profile;
    }
    if (profile != nullptr) cmsCloseProfile(profile);
    context.ClearFailed();
  }
  return cmsCreate_sRGBProfileTHR(context.Get());
}

double HdrPeak(const ColourSource& source) {
  double peak = kDefaultHdrPeakNits;
  if (source.maxContentLight > 0 && source.masteringPeak > 0) {
    peak = std::min(source.maxContentLight, source.masteringPeak);
  } else if (source.maxContentLight > 0) {
    peak = source.maxContentLight;
  } else if (source.masteringPeak > 0) {
    peak = source.masteringPeak;
  }
  return std::clamp(peak, 1.0, 10000.0);
}

void PrepareHdr(ColourConversion::Parts& parts, const ColourSource& source) {
  const size_t codes = parts.rows == ColourRows::kBgrx16 ? 65536 : 256;
  parts.signal.resize(codes);
  for (size_t code = 0; code < codes; ++code) {
    const double signal = static_cast<double>(code) / static_cast<double>(codes - 1);
    parts.signal[code] = static_cast<float>(parts.hdrTransfer == kTransferPq ? PqToNits(signal)
                                                                             : HlgToScene(signal));
  }
  parts.peak = parts.hdrTransfer == kTransferPq ? HdrPeak(source) : kDefaultHdrPeakNits;
  parts.hlgGamma = HlgSystemGamma(kDefaultHdrPeakNits);
  const HdrToneMap tone(parts.peak);
  parts.toneScale.resize(kToneSteps + 1);
  parts.toneScale[0] = 1;
  for (int i = 1; i <= kToneSteps; ++i) {
    const double part = static_cast<double>(i) / kToneSteps;
    const double light = parts.peak * part * part;
    parts.toneScale[static_cast<size_t>(i)] = static_cast<float>(tone(light) / light);
  }
}

// Whether the conversion keeps every channel of a spread of colours within one step.
bool Unchanged(const ColourConversion& conversion, ColourRows rows) {
  static constexpr int kLevels[] = {0, 16, 48, 96, 160, 224, 255};
  std::vector<std::uint16_t> in;
  std::vector<std::uint8_t> expected;
  for (int b : kLevels) {
    for (int g : kLevels) {
      for (int r : kLevels) {
        in.insert(in.end(), {static_cast<std::uint16_t>(b), static_cast<std::uint16_t>(g),
                             static_cast<std::uint16_t>(r), 255});
        expected.insert(expected.end(), {static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(g),
                                         static_cast<std::uint8_t>(r), 255});
      }
    }
  }
  const int width = static_cast<int>(expected.size() / 4);
  std::vector<std::uint8_t> out(expected.size());
  if (rows == ColourRows::kBgrx16) {
    for (std::uint16_t& value : in) value = static_cast<std::uint16_t>(value * 257);
    conversion.Convert(in.data(), out.data(), width);
  } else {
    std::vector<std::uint8_t> narrow(in.begin(), in.end());
    conversion.Convert(narrow.data(), out.data(), width);
  }
  for (size_t i = 0; i < out.size(); ++i) {
    if (std::abs(out[i] - expected[i]) > 1) return false;
  }
  return true;
}

// Whether dark greys two steps apart come out far apart: a linear curve's do, and
// averaging its rows before converting them would show in the shadows.
bool Steep(const ColourConversion& conversion, ColourRows rows) {
  const int scale = rows == ColourRows::kBgrx16 ? 257 : 1;
  const std::uint16_t in16[8] = {
      static_cast<std::uint16_t>(2 * scale), static_cast<std::uint16_t>(2 * scale),
      static_cast<std::uint16_t>(2 * scale), 0xFFFF,
      static_cast<std::uint16_t>(3 * scale), static_cast<std::uint16_t>(3 * scale),
      static_cast<std::uint16_t>(3 * scale), 0xFFFF};
  const std::uint8_t in8[8] = {2, 2, 2, 255, 3, 3, 3, 255};
  std::uint8_t out[8];
  conversion.Convert(rows == ColourRows::kBgrx16 ? static_cast<const void*>(in16) : in8, out, 2);
  return std::abs(out[5] - out[1]) > 3;
}

std::unique_ptr<ColourConversion::Parts> Build(const ColourSource& source, ColourRows rows) {
  auto parts = std::make_unique<ColourConversion::Parts>();
  parts->rows = rows;
  parts->context = std::make_unique<LcmsContext>(kMostColourWorkBytes);
  LcmsContext& context = *parts->context;
  if (context.Get() == nullptr) return nullptr;
  bool withDisplay = false;
  cmsHPROFILE output = OutputProfile(context, withDisplay);
  if (output == nullptr) return nullptr;
  SourceColours colours = SourceProfileOf(context.Get(), source);
  ColourSource::Samples samples = source.samples;
  if (colours.profile == nullptr || context.Failed()) {
    if (colours.profile != nullptr) cmsCloseProfile(colours.profile);
    context.ClearFailed();
    // Shown as sRGB: still brought to the display's own profile where it has one.
    colours = {};
    if (rows != ColourRows::kCmyk8 && withDisplay) {
      colours.profile = cmsCreate_sRGBProfileTHR(context.Get());
      samples = ColourSource::Samples::kRgb;
    }
    if (colours.profile == nullptr) {
      cmsCloseProfile(output);
      return nullptr;
    }
  }
  parts->hdrTransfer = rows == ColourRows::kCmyk8 ? 0 : colours.hdrTransfer;
  const cmsUInt32Number input =
      parts->hdrTransfer != 0 ? TYPE_RGB_FLT : InputFormat(rows, samples, source.invertedCmyk);
  parts->transform = cmsCreateTransformTHR(context.Get(), colours.profile, input, output,
                                           TYPE_BGRA_8, INTENT_PERCEPTUAL, 0);
  cmsCloseProfile(colours.profile);
  cmsCloseProfile(output);
  if (parts->transform == nullptr || context.Failed()) return nullptr;
  if (parts->hdrTransfer != 0) PrepareHdr(*parts, source);
  return parts;
}

struct CacheEntry {
  std::string key;
  std::shared_ptr<const ColourConversion> conversion;
};

std::mutex& CacheGuard() {
  static std::mutex guard;
  return guard;
}

std::list<CacheEntry>& Cache() {
  static std::list<CacheEntry> cache;
  return cache;
}

template <typename T>
void Append(std::string& key, const T& value) {
  key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

std::string KeyOf(const ColourSource& source, ColourRows rows) {
  std::string key;
  Append(key, CurrentDisplayProfile().generation);
  Append(key, rows);
  Append(key, source.samples);
  Append(key, source.invertedCmyk);
  const bool points = source.codePoints.has_value();
  Append(key, points);
  if (points) {
    Append(key, source.codePoints->primaries);
    Append(key, source.codePoints->transfer);
    Append(key, source.maxContentLight);
    Append(key, source.masteringPeak);
  }
  Append(key, source.gamma.value_or(0));
  if (source.chromaticities) Append(key, *source.chromaticities);
  key.push_back('|');
  key.append(reinterpret_cast<const char*>(source.icc.data()), source.icc.size());
  return key;
}

}  // namespace

ColourConversion::ColourConversion(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

ColourConversion::~ColourConversion() = default;

std::shared_ptr<const ColourConversion> ColourConversion::For(const ColourSource& source,
                                                              ColourRows rows) {
  const bool described = !source.icc.empty() || source.codePoints || source.gamma;
  if (!described && !CurrentDisplayProfile().icc) return nullptr;
  if (source.icc.size() > kMostColourProfileBytes) {
    ColourSource bare = source;
    bare.icc.clear();
    return For(bare, rows);
  }
  std::string key = KeyOf(source, rows);
  {
    const std::lock_guard lock(CacheGuard());
    auto& cache = Cache();
    for (auto entry = cache.begin(); entry != cache.end(); ++entry) {
      if (entry->key == key) {
        cache.splice(cache.begin(), cache, entry);
        return entry->conversion;
      }
    }
  }
  std::shared_ptr<const ColourConversion> made;
  if (std::unique_ptr<Parts> parts = Build(source, rows)) {
    auto conversion = std::make_shared<ColourConversion>(std::move(parts));
    const bool hdr = conversion->parts_->hdrTransfer != 0;
    if (rows == ColourRows::kCmyk8 || hdr || !Unchanged(*conversion, rows)) {
      conversion->parts_->beforeScaling =
          rows != ColourRows::kBgrx8 || hdr || Steep(*conversion, rows);
      made = std::move(conversion);
    }
  }
  const std::lock_guard lock(CacheGuard());
  auto& cache = Cache();
  cache.push_front({std::move(key), made});
  size_t bytes = 0;
  size_t count = 0;
  for (auto entry = cache.begin(); entry != cache.end();) {
    bytes += entry->key.size();
    ++count;
    if (count > kMostCached || (count > 1 && bytes > kMostCachedBytes)) {
      entry = cache.erase(entry);
    } else {
      ++entry;
    }
  }
  return made;
}

bool ColourConversion::BeforeScaling() const {
  return parts_->beforeScaling;
}

void ColourConversion::Convert(const void* in, std::uint8_t* out, int width) const {
  if (width <= 0) return;
  const Parts& parts = *parts_;
  if (parts.hdrTransfer == 0) {
    cmsDoTransform(parts.transform, in, out, static_cast<cmsUInt32Number>(width));
  } else {
    thread_local std::vector<float> light;
    light.resize(static_cast<size_t>(width) * 3);
    const bool wide = parts.rows == ColourRows::kBgrx16;
    const auto* narrow = static_cast<const std::uint8_t*>(in);
    const auto* wideIn = static_cast<const std::uint16_t*>(in);
    const bool hlg = parts.hdrTransfer == kTransferHlg;
    for (size_t x = 0; x < static_cast<size_t>(width); ++x) {
      double rgb[3];
      for (size_t c = 0; c < 3; ++c) {
        const size_t code = wide ? wideIn[x * 4 + 2 - c] : narrow[x * 4 + 2 - c];
        rgb[c] = parts.signal[code];
      }
      if (hlg) {
        const double luma = kHlgLuma[0] * rgb[0] + kHlgLuma[1] * rgb[1] + kHlgLuma[2] * rgb[2];
        const double gain = luma > 0 ? kDefaultHdrPeakNits * std::pow(luma, parts.hlgGamma - 1) : 0;
        for (double& value : rgb) value *= gain;
      }
      const double most = std::max({rgb[0], rgb[1], rgb[2]});
      const double scale = parts.ToneScale(most) / kSdrWhiteNits;
      for (size_t c = 0; c < 3; ++c) light[x * 3 + c] = static_cast<float>(rgb[c] * scale);
    }
    cmsDoTransform(parts.transform, light.data(), out, static_cast<cmsUInt32Number>(width));
  }
  if (in != out || parts.rows != ColourRows::kBgrx8 || parts.hdrTransfer != 0) {
    for (int x = 0; x < width; ++x) out[x * 4 + 3] = 0xFF;
  }
}

void ColourConversion::ConvertPicture(std::uint8_t* bits, std::ptrdiff_t stride, int width,
                                      int height, int threads) const {
  const auto rows = [&](int first, int end) {
    for (int y = first; y < end; ++y) {
      std::uint8_t* row = bits + stride * y;
      Convert(row, row, width);
    }
  };
  if (threads < 2 || std::int64_t{width} * height < kLeastSharedPixels) {
    rows(0, height);
    return;
  }
  const int half = height / 2;
  std::thread lower(rows, half, height);
  rows(0, half);
  lower.join();
}

}  // namespace vistrama
