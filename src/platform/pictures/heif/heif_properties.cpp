#include "platform/pictures/heif/heif_properties.h"

#include <algorithm>
#include <limits>

namespace vistrama {
namespace {

constexpr qsizetype kFullBoxBytes = 4;

std::uint32_t Byte(QByteArrayView bytes, qsizetype at) {
  return static_cast<std::uint8_t>(bytes[at]);
}

std::uint32_t Big16(QByteArrayView bytes, qsizetype at) {
  return Byte(bytes, at) << 8 | Byte(bytes, at + 1);
}

std::uint32_t Big32(QByteArrayView bytes, qsizetype at) {
  return Big16(bytes, at) << 16 | Big16(bytes, at + 2);
}

// libheif's fractions: numerator and denominator as 32-bit integers, halved together
// while either is past 2^16. Here every step is reckoned in 64 bits and a value that
// libheif's 32-bit arithmetic would overflow leaves the fraction invalid.
class Fraction {
 public:
  Fraction(std::int64_t numerator, std::int64_t denominator) {
    constexpr std::int64_t kMost = 0x10000;
    if (!Fits(numerator) || !Fits(denominator)) {
      valid_ = false;
      return;
    }
    while (denominator > kMost || denominator < -kMost) {
      numerator /= 2;
      denominator /= 2;
    }
    while (numerator > kMost || numerator < -kMost) {
      numerator /= 2;
      denominator /= 2;
    }
    numerator_ = numerator;
    denominator_ = denominator;
    valid_ = denominator_ != 0;
  }

  Fraction operator+(const Fraction& b) const { return Joined(b, 1); }
  Fraction operator-(const Fraction& b) const { return Joined(b, -1); }
  Fraction operator+(std::int64_t v) const {
    return Checked(Fraction(numerator_ + v * denominator_, denominator_), valid_);
  }
  Fraction operator-(std::int64_t v) const { return *this + (-v); }
  Fraction operator/(std::int64_t v) const {
    return Checked(Fraction(numerator_, denominator_ * v), valid_);
  }

  std::optional<std::int64_t> RoundDown() const {
    if (!valid_) return std::nullopt;
    return numerator_ / denominator_;
  }
  std::optional<std::int64_t> Round() const {
    if (!valid_) return std::nullopt;
    const std::int64_t sum = numerator_ + denominator_ / 2;
    if (!Fits(sum)) return std::nullopt;
    return sum / denominator_;
  }

 private:
  static bool Fits(std::int64_t value) {
    return value >= std::numeric_limits<std::int32_t>::min() &&
           value <= std::numeric_limits<std::int32_t>::max();
  }
  static Fraction Checked(Fraction result, bool ok) {
    if (!ok) result.valid_ = false;
    return result;
  }
  Fraction Joined(const Fraction& b, std::int64_t sign) const {
    if (denominator_ == b.denominator_) {
      return Checked(Fraction(numerator_ + sign * b.numerator_, denominator_), valid_ && b.valid_);
    }
    const std::int64_t left = numerator_ * b.denominator_;
    const std::int64_t right = b.numerator_ * denominator_;
    const std::int64_t denominator = denominator_ * b.denominator_;
    return Checked(Fraction(left + sign * right, denominator),
                   valid_ && b.valid_ && Fits(left) && Fits(right) && Fits(denominator));
  }

  std::int64_t numerator_ = 0;
  std::int64_t denominator_ = 1;
  bool valid_ = true;
};

}  // namespace

std::optional<DeclaredSize> ReadSpatialExtents(QByteArrayView body) {
  if (body.size() < kFullBoxBytes + 8) return std::nullopt;
  return DeclaredSize{Big32(body, kFullBoxBytes), Big32(body, kFullBoxBytes + 4)};
}

std::optional<NclxColour> ReadNclx(QByteArrayView body) {
  if (body.size() < 4 || body.first(4) != "nclx") return std::nullopt;
  if (body.size() < 4 + 7) return std::nullopt;
  return NclxColour{static_cast<int>(Big16(body, 4)), static_cast<int>(Big16(body, 6)),
                    static_cast<int>(Big16(body, 8)), (Byte(body, 10) & 0x80) != 0};
}

std::optional<int> ReadRotation(QByteArrayView body) {
  if (body.isEmpty()) return std::nullopt;
  return static_cast<int>(Byte(body, 0) & 3);
}

std::optional<bool> ReadMirrorsLeftRight(QByteArrayView body) {
  if (body.isEmpty()) return std::nullopt;
  return (Byte(body, 0) & 1) != 0;
}

std::optional<CleanAperture> ReadCleanAperture(QByteArrayView body) {
  if (body.size() < 32) return std::nullopt;
  CleanAperture aperture;
  const auto field = [&body](int index) { return Big32(body, index * 4); };
  constexpr std::uint32_t kMost = std::numeric_limits<std::int32_t>::max();
  // As libheif: the sizes and the denominators are unsigned and at most 2^31 - 1.
  for (const int index : {0, 1, 2, 3, 5, 7}) {
    if (field(index) > kMost) return std::nullopt;
  }
  aperture.widthNumerator = static_cast<std::int32_t>(field(0));
  aperture.widthDenominator = static_cast<std::int32_t>(field(1));
  aperture.heightNumerator = static_cast<std::int32_t>(field(2));
  aperture.heightDenominator = static_cast<std::int32_t>(field(3));
  aperture.horizontalOffsetNumerator = static_cast<std::int32_t>(field(4));
  aperture.horizontalOffsetDenominator = static_cast<std::int32_t>(field(5));
  aperture.verticalOffsetNumerator = static_cast<std::int32_t>(field(6));
  aperture.verticalOffsetDenominator = static_cast<std::int32_t>(field(7));
  return aperture;
}

std::optional<KeptRectangle> CleanApertureKeeps(const CleanAperture& aperture, int width,
                                                int height) {
  const Fraction clapWidth(aperture.widthNumerator, aperture.widthDenominator);
  const Fraction clapHeight(aperture.heightNumerator, aperture.heightDenominator);
  const Fraction horizontal(aperture.horizontalOffsetNumerator,
                            aperture.horizontalOffsetDenominator);
  const Fraction vertical(aperture.verticalOffsetNumerator, aperture.verticalOffsetDenominator);
  const std::optional<std::int64_t> left =
      ((horizontal + Fraction(width - 1, 2)) - (clapWidth - 1) / 2).RoundDown();
  if (!left) return std::nullopt;
  const std::optional<std::int64_t> right = ((clapWidth - 1) + *left).Round();
  const std::optional<std::int64_t> top =
      ((vertical + Fraction(height - 1, 2)) - (clapHeight - 1) / 2).Round();
  if (!right || !top) return std::nullopt;
  const std::optional<std::int64_t> bottom = ((clapHeight - 1) + *top).Round();
  if (!bottom) return std::nullopt;
  KeptRectangle kept;
  kept.left = static_cast<int>(std::max<std::int64_t>(*left, 0));
  kept.top = static_cast<int>(std::max<std::int64_t>(*top, 0));
  kept.right = static_cast<int>(std::min<std::int64_t>(*right, width - 1));
  kept.bottom = static_cast<int>(std::min<std::int64_t>(*bottom, height - 1));
  if (kept.left > kept.right || kept.top > kept.bottom) return std::nullopt;
  return kept;
}

std::optional<DeclaredSize> CleanApertureSize(const CleanAperture& aperture) {
  const std::optional<std::int64_t> width =
      Fraction(aperture.widthNumerator, aperture.widthDenominator).Round();
  const std::optional<std::int64_t> height =
      Fraction(aperture.heightNumerator, aperture.heightDenominator).Round();
  if (!width || !height || *width < 0 || *height < 0) return std::nullopt;
  return DeclaredSize{static_cast<std::uint32_t>(*width), static_cast<std::uint32_t>(*height)};
}

std::optional<HevcConfig> ReadHevcConfig(QByteArrayView body) {
  // 22 bytes of profile, level, layout and depth, then the arrays of units.
  constexpr qsizetype kFixedBytes = 23;
  if (body.size() < kFixedBytes) return std::nullopt;
  HevcConfig config;
  switch (Byte(body, 16) & 3) {
    case 0:
      config.layout = ChromaLayout::kMonochrome;
      break;
    case 1:
      config.layout = ChromaLayout::k420;
      break;
    case 2:
      config.layout = ChromaLayout::k422;
      break;
    default:
      config.layout = ChromaLayout::k444;
      break;
  }
  config.lumaBits = static_cast<int>(Byte(body, 17) & 7) + 8;
  config.chromaBits = static_cast<int>(Byte(body, 18) & 7) + 8;
  config.lengthBytes = static_cast<int>(Byte(body, 21) & 3) + 1;
  const int arrays = static_cast<int>(Byte(body, 22));
  qsizetype at = kFixedBytes;
  for (int array = 0; array < arrays; ++array) {
    if (body.size() - at < 3) return std::nullopt;
    const std::uint32_t units = Big16(body, at + 1);
    at += 3;
    for (std::uint32_t unit = 0; unit < units; ++unit) {
      if (body.size() - at < 2) return std::nullopt;
      const qsizetype size = Big16(body, at);
      at += 2;
      if (body.size() - at < size) return std::nullopt;
      // libheif leaves out empty units.
      if (size == 0) continue;
      const char length[4] = {0, 0, static_cast<char>(size >> 8), static_cast<char>(size & 0xFF)};
      config.headers.append(length, 4);
      config.headers.append(body.sliced(at, size));
      at += size;
    }
  }
  return config;
}

std::optional<Av1Config> ReadAv1Config(QByteArrayView body) {
  constexpr qsizetype kFixedBytes = 4;
  if (body.size() < kFixedBytes) return std::nullopt;
  Av1Config config;
  const std::uint32_t layout = Byte(body, 2);
  const bool high = (layout >> 6 & 1) != 0;
  const bool twelve = (layout >> 5 & 1) != 0;
  config.bits = high ? (twelve ? 12 : 10) : 8;
  const bool mono = (layout >> 4 & 1) != 0;
  const bool subX = (layout >> 3 & 1) != 0;
  const bool subY = (layout >> 2 & 1) != 0;
  if (mono) {
    config.layout = ChromaLayout::kMonochrome;
  } else if (subX && subY) {
    config.layout = ChromaLayout::k420;
  } else if (subX) {
    config.layout = ChromaLayout::k422;
  } else if (!subY) {
    config.layout = ChromaLayout::k444;
  } else {
    return std::nullopt;
  }
  config.headers = body.sliced(kFixedBytes).toByteArray();
  return config;
}

std::optional<ImageGrid> ReadImageGrid(QByteArrayView data) {
  if (data.size() < 8) return std::nullopt;
  ImageGrid grid;
  grid.rows = static_cast<int>(Byte(data, 2)) + 1;
  grid.columns = static_cast<int>(Byte(data, 3)) + 1;
  if ((Byte(data, 1) & 1) != 0) {
    if (data.size() < 12) return std::nullopt;
    grid.width = Big32(data, 4);
    grid.height = Big32(data, 8);
  } else {
    grid.width = Big16(data, 4);
    grid.height = Big16(data, 6);
  }
  return grid;
}

std::optional<QByteArrayView> ReadAuxiliaryType(QByteArrayView body) {
  if (body.size() < kFullBoxBytes) return std::nullopt;
  const QByteArrayView text = body.sliced(kFullBoxBytes);
  const qsizetype end = text.indexOf('\0');
  return end < 0 ? text : text.first(end);
}

bool IsAlphaType(QByteArrayView type) {
  return type == "urn:mpeg:avc:2015:auxid:1" || type == "urn:mpeg:hevc:2015:auxid:1" ||
         type == "urn:mpeg:mpegB:cicp:systems:auxiliary:alpha";
}

}  // namespace vistrama
