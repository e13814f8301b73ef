#pragma once

#include <QImage>
#include <QSize>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/pictures/row_scaler.h"

namespace vistrama {

// Where a decoder that converts rows itself puts them, top to bottom: straight into the
// picture when it has the stored size, else into one spare row that is averaged down.
class PictureRows {
 public:
  PictureRows(QSize stored, QImage& pixels)
      : pixels_(pixels),
        scaler_(stored, pixels),
        direct_(pixels.size() == stored),
        spare_(direct_ ? 0 : static_cast<std::size_t>(stored.width()) * 4) {}

  // Where row `y` is to be written, as 8-bit BGRX.
  std::uint8_t* Row(int y) { return direct_ ? pixels_.scanLine(y) : spare_.data(); }

  // Row `row`, as Row gave it, is written.
  void Done(const std::uint8_t* row) {
    if (!direct_) scaler_.AddRow(row);
  }

 private:
  QImage& pixels_;
  RowScaler scaler_;
  bool direct_;
  std::vector<std::uint8_t> spare_;
};

}  // namespace vistrama
