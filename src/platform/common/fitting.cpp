#include "platform/fitting.h"

namespace vistrama {

// Double precision, left to right, as the show's own steps work.
FittedControl FittedToHeight(std::int32_t wide, std::int32_t high, std::int32_t screenHigh,
                             double tx, double ty) {
  const double aspectRatio = static_cast<double>(wide) / static_cast<double>(high);
  const double scaleFactor = static_cast<double>(screenHigh) / static_cast<double>(high);
  const auto height = static_cast<float>(high * scaleFactor * ty);
  const auto width = static_cast<float>(height / ty * aspectRatio * tx);
  return {aspectRatio, scaleFactor, width, height};
}

FittedControl FittedToWidth(std::int32_t wide, std::int32_t screenWide, double aspectRatio,
                            double tx, double ty) {
  const double scaleFactor = static_cast<double>(screenWide) / static_cast<double>(wide);
  const auto width = static_cast<float>(wide * scaleFactor * tx);
  const auto height = static_cast<float>(width / tx * aspectRatio * ty);
  return {aspectRatio, scaleFactor, width, height};
}

}  // namespace vistrama
