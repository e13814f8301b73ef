#pragma once

#include <QImage>
#include <QString>

// The pictures of the sample show, drawn from shapes and gradients.
namespace vistrama::samples {

// A picture and the caption under which the sample show lists it.
struct SamplePicture {
  QString fileName;
  QString caption;
  QImage image;
};

// Sunset over the hills, wider than a 1920 x 1080 screen: 2400 x 1600.
SamplePicture SunsetLandscape();
// Northern lights over pine trees, a tall portrait: 1200 x 2000.
SamplePicture NorthernLights();
// A small geometric composition that fits every screen: 640 x 480.
SamplePicture SmallComposition();
// A flower of petals, square and larger than a 1080-pixel-high screen: 1400 x 1400.
SamplePicture SquareFlower();

}  // namespace vistrama::samples
