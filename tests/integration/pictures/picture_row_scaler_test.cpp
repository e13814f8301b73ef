#include "platform/pictures/row_scaler.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>
#include <ostream>

namespace vistrama {
namespace {

// Scales `source` down to `size` through a RowScaler, a row at a time.
QImage ScaledDown(const QImage& source, QSize size) {
  QImage target(size, QImage::Format_RGB32);
  RowScaler scaler(source.size(), target);
  for (int y = 0; y < source.height(); ++y) scaler.AddRow(source.constScanLine(y));
  return target;
}

struct ScaleCase {
  QSize source;
  QSize target;
};

void PrintTo(const ScaleCase& c, std::ostream* out) {
  *out << c.source.width() << "x" << c.source.height() << " to " << c.target.width() << "x"
       << c.target.height();
}

class RowScalerTest : public ::testing::TestWithParam<ScaleCase> {};

// The weights of every target pixel add up to exactly one: a plain colour stays exactly
// that colour, and the fourth byte comes out opaque whatever the source held.
TEST_P(RowScalerTest, KeepsAPlainColourExactly) {
  QImage source(GetParam().source, QImage::Format_RGB32);
  source.fill(0x00C81E4D);
  const QImage target = ScaledDown(source, GetParam().target);
  for (int y = 0; y < target.height(); ++y) {
    for (int x = 0; x < target.width(); ++x) {
      ASSERT_EQ(target.pixel(x, y), 0xFFC81E4Du) << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, RowScalerTest,
    ::testing::Values(ScaleCase{{3000, 2000}, {1920, 1280}}, ScaleCase{{2250, 1500}, {1920, 1280}},
                      ScaleCase{{750, 1125}, {720, 1080}}, ScaleCase{{800, 600}, {800, 600}},
                      ScaleCase{{2000, 125}, {1920, 120}}, ScaleCase{{1000, 7}, {3, 1}},
                      ScaleCase{{7, 1000}, {1, 3}}, ScaleCase{{1, 1}, {1, 1}}));

class RowScalerEdgeTest : public ::testing::TestWithParam<ScaleCase> {};

// Left half red, top quarter white, the rest blue: the edges stay where they were, with
// at most one target pixel of mixed colour on each.
TEST_P(RowScalerEdgeTest, KeepsEdgesInPlace) {
  const QSize size = GetParam().source;
  QImage source(size, QImage::Format_RGB32);
  source.fill(Qt::blue);
  QPainter painter(&source);
  painter.fillRect(0, 0, size.width() / 2, size.height(), Qt::red);
  painter.fillRect(0, 0, size.width(), size.height() / 4, Qt::white);
  painter.end();
  const QImage target = ScaledDown(source, GetParam().target);
  const int w = target.width();
  const int h = target.height();
  const int across = w * (size.width() / 2) / size.width();
  const int down = h * (size.height() / 4) / size.height();
  EXPECT_EQ(target.pixelColor(w - 1, down - 1), QColor(Qt::white));
  for (const int y : {down + 1, h - 1}) {
    EXPECT_EQ(target.pixelColor(0, y), QColor(Qt::red)) << y;
    EXPECT_EQ(target.pixelColor(across - 1, y), QColor(Qt::red)) << y;
    EXPECT_EQ(target.pixelColor(across + 1, y), QColor(Qt::blue)) << y;
    EXPECT_EQ(target.pixelColor(w - 1, y), QColor(Qt::blue)) << y;
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, RowScalerEdgeTest,
                         ::testing::Values(ScaleCase{{3000, 2000}, {1920, 1280}},
                                           ScaleCase{{2250, 1500}, {1920, 1280}},
                                           ScaleCase{{750, 1125}, {720, 1080}},
                                           ScaleCase{{1203, 907}, {400, 301}},
                                           ScaleCase{{800, 600}, {800, 600}}));

// Each target pixel is the average of the area it covers: single black and white pixels
// halved become grey.
TEST(RowScalerAveraging, HalvingAlternatePixelsGivesGrey) {
  QImage source(64, 48, QImage::Format_RGB32);
  for (int y = 0; y < source.height(); ++y) {
    for (int x = 0; x < source.width(); ++x) {
      source.setPixel(x, y, (x + y) % 2 == 0 ? 0xFFFFFFFF : 0xFF000000);
    }
  }
  const QImage target = ScaledDown(source, {32, 24});
  for (const QPoint at : {QPoint(0, 0), QPoint(15, 11), QPoint(31, 23)}) {
    EXPECT_NEAR(target.pixelColor(at).red(), 128, 1);
    EXPECT_NEAR(target.pixelColor(at).blue(), 128, 1);
  }
}

// The exact average of the area of `source` that target pixel (x, y) covers, channel
// `channel` (0 blue to 2 red), in double precision.
double AreaAverage(const QImage& source, QSize target, int x, int y, int channel) {
  const double sx = static_cast<double>(source.width()) / target.width();
  const double sy = static_cast<double>(source.height()) / target.height();
  double sum = 0;
  for (int v = static_cast<int>(y * sy); v < source.height() && v < (y + 1) * sy; ++v) {
    const double high = std::min<double>(v + 1, (y + 1) * sy) - std::max<double>(v, y * sy);
    for (int u = static_cast<int>(x * sx); u < source.width() && u < (x + 1) * sx; ++u) {
      const double wide = std::min<double>(u + 1, (x + 1) * sx) - std::max<double>(u, x * sx);
      sum += wide * high * source.constScanLine(v)[u * 4 + channel];
    }
  }
  return sum / (sx * sy);
}

class RowScalerNoiseTest : public ::testing::TestWithParam<ScaleCase> {};

// Noise, so that a pixel taken from the wrong place or a channel from the wrong lane
// shows: every target pixel is within the weights' 1/256 steps of the exact average.
TEST_P(RowScalerNoiseTest, AveragesTheAreaEachPixelCovers) {
  QImage source(GetParam().source, QImage::Format_RGB32);
  QRandomGenerator noise(11);
  for (int y = 0; y < source.height(); ++y) {
    auto* row = reinterpret_cast<quint32*>(source.scanLine(y));
    for (int x = 0; x < source.width(); ++x) row[x] = noise.generate();
  }
  const QSize size = GetParam().target;
  const QImage target = ScaledDown(source, size);
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) {
      for (int channel = 0; channel < 3; ++channel) {
        ASSERT_NEAR(target.constScanLine(y)[x * 4 + channel],
                    AreaAverage(source, size, x, y, channel), 3)
            << x << "," << y << " channel " << channel;
      }
      ASSERT_EQ(target.constScanLine(y)[x * 4 + 3], 0xFF);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, RowScalerNoiseTest,
    ::testing::Values(ScaleCase{{401, 301}, {384, 288}}, ScaleCase{{600, 400}, {299, 199}},
                      ScaleCase{{1203, 907}, {400, 301}}, ScaleCase{{997, 13}, {97, 5}},
                      ScaleCase{{13, 997}, {5, 97}}, ScaleCase{{2000, 3}, {1999, 2}},
                      ScaleCase{{5, 5}, {1, 1}}, ScaleCase{{333, 222}, {333, 222}}));

}  // namespace
}  // namespace vistrama
