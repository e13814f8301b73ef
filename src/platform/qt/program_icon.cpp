#include "platform/qt/program_icon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace vistrama {
namespace {

// The artwork is drawn on a 48 x 48 grid and scaled to the side asked for.
constexpr double kGrid = 48.0;

void DrawFrame(QPainter& painter) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x1d, 0x23, 0x33));
  painter.drawRoundedRect(QRectF(1, 1, 46, 46), 8, 8);
  painter.setBrush(QColor(0xf4, 0xf1, 0xe8));
  painter.drawRoundedRect(QRectF(5, 7, 38, 34), 3, 3);
}

void DrawLandscape(QPainter& painter) {
  const QRectF view(8, 10, 32, 28);
  QLinearGradient sky(view.topLeft(), view.bottomLeft());
  sky.setColorAt(0.0, QColor(0x2b, 0x6c, 0xd8));
  sky.setColorAt(1.0, QColor(0xff, 0xb3, 0x6b));
  painter.setBrush(sky);
  painter.drawRect(view);

  painter.setBrush(QColor(0xff, 0xe0, 0x4a));
  painter.drawEllipse(QPointF(31, 17), 4.5, 4.5);

  QPainterPath far;
  far.moveTo(8, 32);
  far.lineTo(18, 20);
  far.lineTo(26, 29);
  far.lineTo(30, 25);
  far.lineTo(40, 33);
  far.lineTo(40, 38);
  far.lineTo(8, 38);
  far.closeSubpath();
  painter.setBrush(QColor(0x3f, 0x7d, 0x5a));
  painter.drawPath(far);

  QPainterPath near;
  near.moveTo(8, 35);
  near.cubicTo(18, 30, 28, 33, 40, 31);
  near.lineTo(40, 38);
  near.lineTo(8, 38);
  near.closeSubpath();
  painter.setBrush(QColor(0x2a, 0x57, 0x3e));
  painter.drawPath(near);
}

}  // namespace

QImage ProgramIconImage(int side) {
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(side / kGrid, side / kGrid);
  DrawFrame(painter);
  DrawLandscape(painter);
  return image;
}

QIcon ProgramIcon() {
  QIcon icon;
  for (const int side : kProgramIconSides)
    icon.addPixmap(QPixmap::fromImage(ProgramIconImage(side)));
  return icon;
}

}  // namespace vistrama
