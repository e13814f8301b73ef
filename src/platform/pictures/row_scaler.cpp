#include "platform/pictures/row_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/picture_limits.h"
#include "runtime/failure.h"

namespace vistrama {
namespace {

constexpr int kWhole = 256;
constexpr size_t kChannels = 4;
constexpr size_t kLanes = 16;
constexpr size_t kQuadBytes = 4 * kChannels;

// Vectors of the compiler's own, which it maps onto the machine's SIMD registers.
// HalfWords is the same vector as RowScaler::PairWords.
using Bytes = std::uint8_t __attribute__((vector_size(kLanes)));
using Words = std::uint16_t __attribute__((vector_size(kLanes * 2)));
using HalfWords = std::uint16_t __attribute__((vector_size(kLanes)));
using TwoPixels = std::uint8_t __attribute__((vector_size(2 * kChannels)));

// Eight bytes from `from` on, each widened to 16 bits.
template <int from>
HalfWords Widened(Bytes bytes) {
  const Bytes zero = {};
  return reinterpret_cast<HalfWords>(__builtin_shufflevector(
      bytes, zero, from, 16 + from, from + 1, 17 + from, from + 2, 18 + from, from + 3, 19 + from,
      from + 4, 20 + from, from + 5, 21 + from, from + 6, 22 + from, from + 7, 23 + from));
}

// A row of `count` bytes as it is, but for the fourth byte of each pixel, made opaque.
void CopyOpaque(const std::uint8_t* from, std::uint8_t* to, size_t count) {
  const Bytes opaque = {0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF};
  size_t k = 0;
  for (; k + kLanes <= count; k += kLanes) {
    Bytes bytes;
    std::memcpy(&bytes, from + k, sizeof bytes);
    bytes |= opaque;
    std::memcpy(to + k, &bytes, sizeof bytes);
  }
  for (; k < count; k += kChannels) {
    std::memcpy(to + k, from + k, kChannels - 1);
    to[k + kChannels - 1] = 0xFF;
  }
}

}  // namespace

RowScaler::RowScaler(QSize source, QImage& target)
    : RowScaler(source, target, 0, target.height()) {}

RowScaler::RowScaler(QSize source, QImage& target, int firstRow, int endRow)
    : bits_(target.bits()),
      stride_(target.bytesPerLine()),
      endRow_(endRow),
      sameSize_(source == target.size()),
      across_(TapsFor(source.width(), target.width())),
      down_(TapsFor(source.height(), target.height())),
      sums_(static_cast<size_t>(source.width()) * kChannels),
      gathered_(sums_.size() + kQuadBytes),
      quadWeights_(QuadWeightsFor(across_)),
      targetRow_(firstRow) {
  sourceRow_ = FirstSourceRowOf(firstRow);
}

int RowScaler::FirstSourceRowOf(int row) const {
  if (sameSize_ || row >= static_cast<int>(down_.first.size())) return row;
  return down_.first[static_cast<size_t>(row)];
}

int RowScaler::SourceRowsAbove(int row) const {
  if (sameSize_ || row <= 0) return row;
  return down_.last[static_cast<size_t>(row - 1)] + 1;
}

// Four source pixels at a time, as many fours as the span needs; the weights past the
// span are 0.
std::vector<RowScaler::QuadWeights> RowScaler::QuadWeightsFor(const Taps& taps) {
  const auto span = static_cast<size_t>(taps.span);
  const size_t quads = (span + 3) / 4;
  std::vector<QuadWeights> weights(taps.first.size() * quads, QuadWeights{});
  for (size_t x = 0; x < taps.first.size(); ++x) {
    for (size_t t = 0; t < span; ++t) {
      QuadWeights& quad = weights[x * quads + t / 4];
      PairWords& pair = t % 4 < 2 ? quad.firstTwo : quad.lastTwo;
      for (size_t c = 0; c < kChannels; ++c) {
        pair[t % 2 * kChannels + c] = taps.weights[x * span + t];
      }
    }
  }
  return weights;
}

// Target pixel j covers source [j * ratio, (j + 1) * ratio); each source pixel weighs the
// part of it that lies inside. Rounding the running sum keeps every target's total at
// exactly 256. Near the end the first pixel moves back so that `span` pixels always
// exist; the pixels before the covered ones then weigh 0.
RowScaler::Taps RowScaler::TapsFor(int source, int target) {
  if (source > kMostPictureSide) Raise(FailureNumber::InvalidPicture);
  const double ratio = static_cast<double>(source) / target;
  Taps taps;
  taps.span = std::min(source, static_cast<int>(std::ceil(ratio)) + 1);
  taps.first.resize(static_cast<size_t>(target));
  taps.last.resize(static_cast<size_t>(target));
  taps.weights.assign(static_cast<size_t>(target) * static_cast<size_t>(taps.span), 0);
  for (int j = 0; j < target; ++j) {
    const double begin = j * ratio;
    const double end = std::min<double>(source, (j + 1) * ratio);
    const int covered = std::min(static_cast<int>(begin), source - 1);
    const int first = std::min(covered, source - taps.span);
    std::uint16_t* weights =
        taps.weights.data() + static_cast<size_t>(j) * static_cast<size_t>(taps.span);
    int given = 0;
    double part = 0;
    int i = covered;
    for (; i < source && i < end; ++i) {
      part += std::min<double>(end, i + 1) - std::max<double>(begin, i);
      const int total = static_cast<int>(std::lround(kWhole * part / (end - begin)));
      weights[i - first] = static_cast<std::uint16_t>(total - given);
      given = total;
    }
    taps.first[static_cast<size_t>(j)] = first;
    taps.last[static_cast<size_t>(j)] = i - 1;
  }
  return taps;
}

// A source row goes into the target row being gathered; when it is that row's last, the
// row is written out and the source row also goes into the next one.
void RowScaler::AddRow(const std::uint8_t* pixels) {
  if (sameSize_) {
    if (sourceRow_ < endRow_) CopyOpaque(pixels, bits_ + sourceRow_ * stride_, sums_.size());
    ++sourceRow_;
    return;
  }
  while (targetRow_ < endRow_) {
    const auto row = static_cast<size_t>(targetRow_);
    const int offset = sourceRow_ - down_.first[row];
    if (offset < 0) break;
    Gather(pixels,
           down_.weights[row * static_cast<size_t>(down_.span) + static_cast<size_t>(offset)]);
    if (sourceRow_ < down_.last[row]) break;
    Emit(targetRow_++);
  }
  ++sourceRow_;
}

// Sixteen channels at a time: a source byte times a weight of at most 256, summed over
// weights that add up to 256, always fits 16 bits.
void RowScaler::Gather(const std::uint8_t* pixels, std::uint16_t weight) {
  if (weight == 0) return;
  std::uint16_t* sums = sums_.data();
  const size_t count = sums_.size();
  size_t k = 0;
  const HalfWords weights = HalfWords{} + weight;
  for (; k + kLanes <= count; k += kLanes) {
    Bytes bytes;
    std::memcpy(&bytes, pixels + k, sizeof bytes);
    HalfWords low;
    HalfWords high;
    std::memcpy(&low, sums + k, sizeof low);
    std::memcpy(&high, sums + k + kLanes / 2, sizeof high);
    low += Widened<0>(bytes) * weights;
    high += Widened<8>(bytes) * weights;
    std::memcpy(sums + k, &low, sizeof low);
    std::memcpy(sums + k + kLanes / 2, &high, sizeof high);
  }
  for (; k < count; ++k) sums[k] = static_cast<std::uint16_t>(sums[k] + pixels[k] * weight);
}

void RowScaler::Emit(int row) {
  const size_t count = sums_.size();
  size_t k = 0;
  for (; k + kLanes <= count; k += kLanes) {
    Words sums;
    std::memcpy(&sums, sums_.data() + k, sizeof sums);
    const Bytes bytes = __builtin_convertvector((sums + kWhole / 2) >> 8, Bytes);
    std::memcpy(gathered_.data() + k, &bytes, sizeof bytes);
  }
  for (; k < count; ++k) gathered_[k] = static_cast<std::uint8_t>((sums_[k] + kWhole / 2) >> 8);
  std::fill(sums_.begin(), sums_.end(), 0);
  Across(bits_ + row * stride_);
}

// Each target pixel from its source pixels four at a time: the first two and the last
// two side by side, times their weights, then the two halves added; two target pixels
// are folded and written together. One group of four is by far the most common, and is
// unrolled.
void RowScaler::Across(std::uint8_t* out) const {
  const size_t quads = quadWeights_.size() / across_.first.size();
  if (quads == 1) {
    AcrossIn<1>(out);
  } else {
    AcrossIn<0>(out);
  }
}

template <size_t kQuads>
void RowScaler::AcrossIn(std::uint8_t* out) const {
  const std::uint8_t* in = gathered_.data();
  const size_t quads = kQuads > 0 ? kQuads : quadWeights_.size() / across_.first.size();
  const QuadWeights* weights = quadWeights_.data();
  const std::vector<int>& first = across_.first;
  // The rounding half is added once, in the first two's channels.
  const PairWords start = {kWhole / 2, kWhole / 2, kWhole / 2, kWhole / 2, 0, 0, 0, 0};
  const TwoPixels opaque = {0, 0, 0, 0xFF, 0, 0, 0, 0xFF};
  auto summed = [&](size_t j) {
    const std::uint8_t* from = in + static_cast<size_t>(first[j]) * kChannels;
    PairWords sum = start;
    for (size_t q = 0; q < quads; ++q, ++weights, from += kQuadBytes) {
      Bytes four;
      std::memcpy(&four, from, sizeof four);
      sum += Widened<0>(four) * weights->firstTwo + Widened<8>(four) * weights->lastTwo;
    }
    return sum;
  };
  for (size_t j = 0; j < first.size(); j += 2) {
    const bool pair = j + 1 < first.size();
    const PairWords one = summed(j);
    const PairWords two = pair ? summed(j + 1) : PairWords{};
    const PairWords folded = __builtin_shufflevector(one, two, 0, 1, 2, 3, 8, 9, 10, 11) +
                             __builtin_shufflevector(one, two, 4, 5, 6, 7, 12, 13, 14, 15);
    const TwoPixels averaged = __builtin_convertvector(folded >> 8, TwoPixels) | opaque;
    std::memcpy(out, &averaged, pair ? sizeof averaged : kChannels);
    out += 2 * kChannels;
  }
}

}  // namespace vistrama
