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

  // Only the target rows [firstRow, endRow), from the source rows that the first of them
  // takes on (FirstSourceRow()), so that two scalers on two threads can each fill a band
  // of one picture. The target's rows are found here, on the constructing thread.
  RowScaler(QSize source, QImage& target, int firstRow, int endRow);

  // One source row: source width x 4 bytes.
  void AddRow(const std::uint8_t* pixels);

  // The first source row that this scaler takes.
  int FirstSourceRow() const { return FirstSourceRowOf(targetRow_); }
  // The first source row that target row `row` takes.
  int FirstSourceRowOf(int row) const;
  // How many source rows it takes to finish the target rows above `row`.
  int SourceRowsAbove(int row) const;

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

  // Raises Invalid picture for a source side over the longest a picture may have.
  static Taps TapsFor(int source, int target);
  static std::vector<QuadWeights> QuadWeightsFor(const Taps& taps);
  void Gather(const std::uint8_t* pixels, std::uint16_t weight);
  void Emit(int row);
  void Across(std::uint8_t* out) const;
  template <size_t kQuads>
  void AcrossIn(std::uint8_t* out) const;

  std::uint8_t* bits_;
  std::ptrdiff_t stride_;
  int endRow_;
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
