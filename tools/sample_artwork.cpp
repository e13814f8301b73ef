#include "sample_artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <numbers>
#include <random>

namespace vistrama::samples {
namespace {

constexpr double kPi = std::numbers::pi;

QImage Canvas(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::black);
  return image;
}

QFont TitleFont(int pixelSize, bool bold) {
  QFont font(QStringLiteral("Noto Sans CJK TC"));
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

// A title and a subtitle with a soft shadow, from the given baseline point.
void DrawTitle(QPainter& painter, QPointF at, int size, const QString& title,
               const QString& subtitle, QColor colour) {
  const auto drawLine = [&](QPointF point, const QFont& font, const QString& text) {
    painter.setFont(font);
    painter.setPen(QColor(0, 0, 0, 110));
    painter.drawText(point + QPointF(size * 0.05, size * 0.05), text);
    painter.setPen(colour);
    painter.drawText(point, text);
  };
  drawLine(at, TitleFont(size, true), title);
  drawLine(at + QPointF(size * 0.04, size * 0.75), TitleFont(size * 2 / 5, false), subtitle);
}

// A mountain ridge from a sum of waves, filled down to the bottom of the picture.
QPainterPath Ridge(double width, double height, double base, double amplitude,
                   std::mt19937& random) {
  std::uniform_real_distribution<double> phase(0, 2 * kPi);
  const double p1 = phase(random), p2 = phase(random), p3 = phase(random);
  QPainterPath ridge;
  ridge.moveTo(0, height);
  for (double x = 0; x <= width; x += 4) {
    const double t = x / width;
    const double y = base - amplitude * (0.55 * std::sin(2 * kPi * 1.3 * t + p1) +
                                         0.30 * std::sin(2 * kPi * 3.1 * t + p2) +
                                         0.15 * std::sin(2 * kPi * 7.7 * t + p3));
    ridge.lineTo(x, y);
  }
  ridge.lineTo(width, height);
  ridge.closeSubpath();
  return ridge;
}

void Glow(QPainter& painter, QPointF centre, double radius, QColor colour) {
  QRadialGradient glow(centre, radius);
  glow.setColorAt(0.0, colour);
  QColor clear = colour;
  clear.setAlpha(0);
  glow.setColorAt(1.0, clear);
  painter.setPen(Qt::NoPen);
  painter.setBrush(glow);
  painter.drawEllipse(centre, radius, radius);
}

// Sunset over the hills, wider than a 1920 x 1080 screen: 2400 x 1600.
QImage SunsetLandscape() {
  const int w = 2400, h = 1600;
  const double horizon = h * 0.68;
  QImage image = Canvas(w, h);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);

  QLinearGradient sky(0, 0, 0, horizon);
  sky.setColorAt(0.0, QColor(0x1b, 0x1f, 0x4b));
  sky.setColorAt(0.40, QColor(0x6a, 0x3d, 0x7c));
  sky.setColorAt(0.75, QColor(0xf0, 0x7f, 0x4f));
  sky.setColorAt(1.0, QColor(0xff, 0xd5, 0x8a));
  painter.fillRect(QRectF(0, 0, w, horizon), sky);

  const QPointF sun(w * 0.62, horizon - h * 0.10);
  Glow(painter, sun, h * 0.35, QColor(255, 214, 150, 120));
  painter.setBrush(QColor(0xff, 0xf3, 0xc4));
  painter.drawEllipse(sun, h * 0.07, h * 0.07);

  std::mt19937 random(7);
  const QColor layers[] = {QColor(0x8a, 0x4f, 0x7d), QColor(0x5b, 0x3f, 0x6e),
                           QColor(0x3a, 0x2a, 0x55), QColor(0x22, 0x1a, 0x3a)};
  for (int i = 0; i < 4; ++i) {
    painter.setBrush(layers[i]);
    painter.drawPath(
        Ridge(w, horizon, horizon - h * (0.20 - 0.045 * i), h * (0.10 - 0.015 * i), random));
  }

  QLinearGradient lake(0, horizon, 0, h);
  lake.setColorAt(0.0, QColor(0xc8, 0x73, 0x5a));
  lake.setColorAt(0.35, QColor(0x4a, 0x2c, 0x52));
  lake.setColorAt(1.0, QColor(0x12, 0x10, 0x26));
  painter.fillRect(QRectF(0, horizon, w, h - horizon), lake);
  std::uniform_real_distribution<double> spread(-1, 1);
  for (int i = 0; i < 70; ++i) {
    const double y = horizon + (h - horizon) * (0.03 + 0.6 * std::pow(i / 70.0, 1.6));
    const double half = w * 0.09 * (1.0 - i / 90.0) * (0.6 + 0.4 * std::abs(spread(random)));
    painter.fillRect(QRectF(sun.x() - half + spread(random) * 40, y, 2 * half, 3 + i / 20),
                     QColor(255, 226, 170, 150 - i * 2));
  }

  DrawTitle(painter, QPointF(w * 0.06, h * 0.78), h / 12, QStringLiteral("Vistrama"),
            QStringLiteral("山巒夕照 · Sunset over the hills · 2400 × 1600"), Qt::white);
  return image;
}

// Northern lights over pine trees, a tall portrait: 1200 x 2000.
QImage NorthernLights() {
  const int w = 1200, h = 2000;
  QImage image = Canvas(w, h);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);

  QLinearGradient sky(0, 0, 0, h);
  sky.setColorAt(0.0, QColor(0x02, 0x04, 0x14));
  sky.setColorAt(0.6, QColor(0x0b, 0x1a, 0x3a));
  sky.setColorAt(1.0, QColor(0x12, 0x3c, 0x4c));
  painter.fillRect(image.rect(), sky);

  std::mt19937 random(11);
  std::uniform_real_distribution<double> across(0, w), down(0, h * 0.8), unit(0, 1);
  painter.setPen(Qt::NoPen);
  for (int i = 0; i < 700; ++i) {
    const double size = 0.6 + 2.2 * std::pow(unit(random), 4);
    painter.setBrush(QColor(255, 255, 240, 90 + static_cast<int>(160 * unit(random))));
    painter.drawEllipse(QPointF(across(random), down(random)), size, size);
  }

  painter.setCompositionMode(QPainter::CompositionMode_Plus);
  const QColor bands[] = {QColor(40, 255, 160, 10), QColor(60, 220, 255, 7),
                          QColor(170, 90, 255, 6)};
  for (int band = 0; band < 3; ++band) {
    for (int stroke = 0; stroke < 14; ++stroke) {
      QPainterPath curtain;
      const double shift = band * 0.9 + stroke * 0.05;
      for (double y = h * 0.08; y <= h * 0.72; y += 8) {
        const double t = y / h;
        const double x = w * (0.5 + 0.28 * std::sin(2 * kPi * (1.1 * t + shift * 0.2)) +
                              0.08 * std::sin(2 * kPi * 4.0 * t + shift));
        if (y == h * 0.08) curtain.moveTo(x, y);
        curtain.lineTo(x, y);
      }
      painter.setPen(QPen(bands[band], 30 + stroke * 9, Qt::SolidLine, Qt::RoundCap));
      painter.setBrush(Qt::NoBrush);
      painter.drawPath(curtain);
    }
  }
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);

  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x03, 0x0a, 0x10));
  std::uniform_real_distribution<double> tall(0.08, 0.2);
  for (double x = -40; x < w + 40; x += 55 + 40 * unit(random)) {
    const double top = h * (1.0 - tall(random));
    const double half = 38 + 22 * unit(random);
    for (int tier = 0; tier < 5; ++tier) {
      const double y = top + (h - top) * tier / 6.0;
      const double spread = half * (0.45 + 0.14 * tier);
      painter.drawPolygon(QPolygonF({QPointF(x, y), QPointF(x - spread, y + (h - top) / 3.0),
                                     QPointF(x + spread, y + (h - top) / 3.0)}));
    }
  }
  painter.fillRect(QRectF(0, h * 0.97, w, h * 0.03), QColor(0x03, 0x0a, 0x10));

  DrawTitle(painter, QPointF(w * 0.08, h * 0.10), w / 9, QStringLiteral("北極光"),
            QStringLiteral("Northern lights · 1200 × 2000"), QColor(0xe8, 0xff, 0xf4));
  return image;
}

// A small geometric composition that fits every screen: 640 x 480.
QImage SmallComposition() {
  const int w = 640, h = 480;
  QImage image = Canvas(w, h);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(image.rect(), QColor(0xf3, 0xee, 0xe1));
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xd9, 0x3a, 0x2b));
  painter.drawEllipse(QPointF(220, 210), 150, 150);
  painter.setBrush(QColor(0xf2, 0xb7, 0x05));
  painter.drawRect(QRectF(330, 60, 200, 200));
  painter.setBrush(QColor(0x1f, 0x4e, 0x9c));
  painter.drawPolygon(QPolygonF({QPointF(360, 420), QPointF(600, 420), QPointF(480, 230)}));
  painter.setPen(QPen(QColor(0x1a, 0x1a, 0x1a), 10));
  painter.drawLine(QPointF(40, 330), QPointF(600, 330));
  painter.drawLine(QPointF(330, 30), QPointF(330, 450));
  DrawTitle(painter, QPointF(40, 400), 44, QStringLiteral("小品"),
            QStringLiteral("A small picture · 640 × 480"), QColor(0x1a, 0x1a, 0x1a));
  return image;
}

// A flower of petals, square and larger than a 1080-pixel-high screen: 1400 x 1400.
QImage SquareFlower() {
  const int side = 1400;
  const QPointF centre(side / 2.0, side / 2.0);
  QImage image = Canvas(side, side);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QRadialGradient ground(centre, side * 0.75);
  ground.setColorAt(0.0, QColor(0x1d, 0x4e, 0x57));
  ground.setColorAt(1.0, QColor(0x06, 0x16, 0x1c));
  painter.fillRect(image.rect(), ground);

  struct Ring {
    int petals;
    double length;
    double width;
    QColor inner;
    QColor outer;
  };
  const Ring rings[] = {
      {24, 364, 84, QColor(0xff, 0x9a, 0x8b), QColor(0xc2, 0x2f, 0x5e)},
      {16, 266, 91, QColor(0xff, 0xd1, 0x94), QColor(0xf0, 0x6d, 0x4f)},
      {10, 161, 77, QColor(0xff, 0xf1, 0xb8), QColor(0xff, 0xb1, 0x4e)},
  };
  painter.setPen(Qt::NoPen);
  for (const Ring& ring : rings) {
    for (int i = 0; i < ring.petals; ++i) {
      painter.save();
      painter.translate(centre);
      painter.rotate(360.0 * (i + 0.5 * (ring.petals % 2)) / ring.petals);
      QLinearGradient petal(0, 0, 0, -ring.length);
      petal.setColorAt(0.0, ring.inner);
      petal.setColorAt(1.0, ring.outer);
      painter.setBrush(petal);
      painter.drawEllipse(QRectF(-ring.width / 2, -ring.length, ring.width, ring.length));
      painter.restore();
    }
  }
  Glow(painter, centre, 105, QColor(255, 240, 200, 200));
  painter.setBrush(QColor(0x6b, 0x3a, 0x1e));
  painter.drawEllipse(centre, 49, 49);

  // A square picture is fitted to the screen's width and cut above and below, so the
  // flower and its title stay within the middle band that every screen shows.
  DrawTitle(painter, QPointF(70, side * 0.70), 80, QStringLiteral("花"),
            QStringLiteral("A flower · 1400 × 1400"), QColor(0xff, 0xf4, 0xe0));
  return image;
}

}  // namespace

const std::vector<SamplePicture>& SamplePictures() {
  static const std::vector<SamplePicture> pictures{
      {QStringLiteral("sunset.jpg"), QStringLiteral("山巒夕照 Sunset over the hills"),
       &SunsetLandscape},
      {QStringLiteral("northern-lights.jpg"), QStringLiteral("北極光 Northern lights"),
       &NorthernLights},
      {QStringLiteral("small.png"), QStringLiteral("小品：色塊與線條 A small picture"),
       &SmallComposition},
      {QStringLiteral("flower.png"), QStringLiteral("花開, a flower in full bloom"), &SquareFlower},
  };
  return pictures;
}

}  // namespace vistrama::samples
