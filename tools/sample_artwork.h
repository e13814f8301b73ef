#pragma once

#include <QImage>
#include <QString>
#include <vector>

// The pictures of the sample show, drawn from shapes and gradients.
namespace vistrama::samples {

// A picture, the caption under which the sample show lists it, and its drawing.
struct SamplePicture {
  QString fileName;
  QString caption;
  QImage (*draw)();
};

// The sample show in its order: a landscape wider than a 1920 x 1080 screen, a tall
// portrait, a small picture that fits every screen and a square one taller than 1080.
const std::vector<SamplePicture>& SamplePictures();

}  // namespace vistrama::samples
