#pragma once

#include <QImage>
#include <QSize>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vistrama {

// Scales 32-bit pixels down into a target picture row by row, as a decoder delivers them,
// so that the whole source never has to be held. Each target pixel is the average of the
// source area it covers (the weights of a side add up to 256). The source rows are added
// once each, top to bottom; the fourth byte of every pixel comes out as 0xFF.
class RowScaler {
 public:
  // `target` has 32 bits a pixel and is no larger than `source` on either side.
  RowScaler(QSize source, QImage& target);

  // One source row: source width x 4 bytes.
  void AddRow(const std::uint8_t* pixels);

 private:
  // For each target pixel along one side: the first source pixel it takes, `span`
  // weights for it and the ones after it, and the last source pixel that it covers.
  struct Taps {
    std::vector<int> first;
    std::vector<int> last;
    std::vector<std::uint16_t> weights;
    int span = 1;
  };

  // Two pixels' channels as 16 bits, in the compiler's own vectors.
  using PairWords = std::uint16_t __attribute__((vector_size(16)));

  // The weights across of one target pixel for four source pixels from its first, or
  // from four after that: each weight four times, once for each channel.
  struct QuadWeights {
    PairWords firstTwo;
    PairWords lastTwo;
  };

  static Taps TapsFor(int source, int target);
  static std::vector<QuadWeights> QuadWeightsFor(const Taps& taps);
  void Gather(const std::uint8_t* pixels, std::uint16_t weight);
  void Emit(int row);
  void Across(std::uint8_t* out) const;
  template <size_t kQuads>
  void AcrossIn(std::uint8_t* out) const;

  QImage& target_;
  bool sameSize_;
  Taps across_;
  Taps down_;
  std::vector<std::uint16_t> sums_;
  std::vector<std::uint8_t> gathered_;
  std::vector<QuadWeights> quadWeights_;
  int sourceRow_ = 0;
  int targetRow_ = 0;
};

}  // namespace vistrama
