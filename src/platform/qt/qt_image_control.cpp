#include "platform/qt/qt_image_control.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>
#include <QWindow>
#include <cmath>
#include <utility>

#include "platform/common/tooltip_text.h"
#include "platform/qt/qt_drawn_size.h"
#include "platform/qt/qt_picture.h"
#include "platform/qt/virtual_keys.h"

namespace vistrama {
namespace {

// The size the control has when it is created, as designed.
constexpr float kDesignWidth = 972;
constexpr float kDesignHeight = 372;

QRect Scaled(QRect rect, double factor) {
  return QRect(WholePixels(rect.x() * factor), WholePixels(rect.y() * factor),
               WholePixels(rect.width() * factor), WholePixels(rect.height() * factor));
}

QRect Enclosing(QRect device, double ratio) {
  const QPoint topLeft(static_cast<int>(std::floor(device.x() / ratio)),
                       static_cast<int>(std::floor(device.y() / ratio)));
  const QPoint end(static_cast<int>(std::ceil((device.x() + device.width()) / ratio)),
                   static_cast<int>(std::ceil((device.y() + device.height()) / ratio)));
  return QRect(topLeft, QSize(end.x() - topLeft.x(), end.y() - topLeft.y()));
}

}  // namespace

QtImageControl::QtImageControl(EventDispatch& dispatch, const Screen& screen, QWidget* parent)
    : QWidget(parent),
      PlacedInTwips(kDesignWidth, kDesignHeight),
      dispatch_(dispatch),
      screen_(screen) {
  setFocusPolicy(Qt::NoFocus);
  Place();
}

void QtImageControl::SetStretch(bool stretch) {
  stretch_ = stretch;
  if (!stretch_) TakeNaturalSize();
  update();
}

void QtImageControl::SetPicture(std::shared_ptr<const Picture> picture) {
  scaled_ = ScaledPart{};
  picture_ = std::move(picture);
  if (!stretch_) TakeNaturalSize();
  update();
}

void QtImageControl::SetToolTipText(const std::string& text) {
  toolTipText_ = text;
  const QString tip = QString::fromStdString(TooltipShown(text));
  setToolTip(Qt::mightBeRichText(tip) ? Qt::convertFromPlainText(tip) : tip);
}

void QtImageControl::SetVisible(bool visible) {
  visible_ = visible;
  setVisible(visible);
  if (visible) PaintNowIfOnScreen();
}

// Painting at once also paints what else waits in the window (the black where an earlier
// picture was) and hands it all to the screen before the next event is handled.
void QtImageControl::PaintNowIfOnScreen() {
  const QWindow* handle = window()->windowHandle();
  if (handle != nullptr && handle->isExposed()) repaint();
}

void QtImageControl::TakeNaturalSize() {
  if (!picture_) return;
  width_ = static_cast<float>(picture_->PixelsWide() * double{screen_.TwipsPerPixelX()});
  height_ = static_cast<float>(picture_->PixelsHigh() * double{screen_.TwipsPerPixelY()});
  Place();
}

QRect QtImageControl::DeviceRect() const {
  const ScreenTwips screen = TwipsOf(screen_);
  return QRect(QPoint(WholePixels(left_ / double{screen.twipsPerPixelX}),
                      WholePixels(top_ / double{screen.twipsPerPixelY})),
               ToQt(DeviceSize(width_, height_, screen)));
}

// A widget stands on whole logical pixels, which at a fractional scale factor need not
// fall on whole device pixels: the control covers the logical pixels that hold its device
// rectangle, and paints the picture at that rectangle's own device pixels.
void QtImageControl::Place() {
  setGeometry(Enclosing(DeviceRect(), devicePixelRatioF()));
}

double QtImageControl::TwipsPerLogicalPixel() const {
  return screen_.TwipsPerPixelX() * devicePixelRatioF();
}

QSize QtImageControl::DrawnSize() const {
  if (stretch_ || !picture_) return DeviceRect().size();
  return QSize(picture_->PixelsWide(), picture_->PixelsHigh());
}

// The part of the drawn picture that can be seen, inside the window, in device pixels
// from the picture's top-left corner.
QRect QtImageControl::VisiblePart(QSize drawnSize) const {
  QRect visible(QPoint(0, 0), drawnSize);
  if (parentWidget() != nullptr) {
    visible &=
        Scaled(parentWidget()->rect(), devicePixelRatioF()).translated(-DeviceRect().topLeft());
  }
  return visible;
}

// Where the picture's top-left device pixel lies, in the control's logical pixels.
QPointF QtImageControl::PictureOrigin() const {
  const double ratio = devicePixelRatioF();
  return QPointF(DeviceRect().topLeft()) / ratio - QPointF(pos());
}

void QtImageControl::paintEvent(QPaintEvent*) {
  const auto picture = std::dynamic_pointer_cast<const QtPicture>(picture_);
  if (!picture || picture->Pixels().isNull()) return;
  const QSize drawnSize = DrawnSize();
  const QRect visible = VisiblePart(drawnSize);
  if (visible.isEmpty()) return;
  const double ratio = devicePixelRatioF();
  const QPointF origin = PictureOrigin();
  QPainter painter(this);
  if (picture->Pixels().size() == drawnSize) {
    scaled_ = ScaledPart{};
    painter.drawImage(
        QRectF(origin + QPointF(visible.topLeft()) / ratio, QSizeF(visible.size()) / ratio),
        picture->Pixels(), visible);
    return;
  }
  const ScaledPart& part = Rescaled(*picture, drawnSize, visible);
  painter.drawImage(
      QRectF(origin + QPointF(part.offset) / ratio, QSizeF(part.pixels.size()) / ratio),
      part.pixels, part.pixels.rect());
}

// Scales smoothly the whole picture when all of it shows, else only the part that shows.
// The scaled part of an earlier placement goes before a new one is made.
const QtImageControl::ScaledPart& QtImageControl::Rescaled(const QtPicture& picture,
                                                           QSize drawnSize, QRect visible) {
  if (!scaled_.pixels.isNull() && scaled_.drawnSize == drawnSize && scaled_.visible == visible) {
    return scaled_;
  }
  scaled_ = ScaledPart{};
  const QImage& pixels = picture.Pixels();
  QPoint offset = visible.topLeft();
  QImage drawn;
  if (visible == QRect(QPoint(0, 0), drawnSize)) {
    drawn = pixels.scaled(drawnSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  } else {
    const double sx = static_cast<double>(pixels.width()) / drawnSize.width();
    const double sy = static_cast<double>(pixels.height()) / drawnSize.height();
    const QRect source =
        QRectF(visible.x() * sx, visible.y() * sy, visible.width() * sx, visible.height() * sy)
            .toAlignedRect() &
        pixels.rect();
    offset = QPoint(WholePixels(source.x() / sx), WholePixels(source.y() / sy));
    const QSize size(WholePixels(source.width() / sx), WholePixels(source.height() / sy));
    drawn = pixels.copy(source).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  scaled_ = ScaledPart{drawnSize, visible, std::move(drawn), offset};
  return scaled_;
}

void QtImageControl::mousePressEvent(QMouseEvent* event) {
  event->accept();
}

void QtImageControl::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  const std::int16_t button = ButtonCodeOf(event->button());
  if (button == 0) return;
  const std::int16_t shift = ShiftMaskOf(event->modifiers());
  const auto x = static_cast<float>(event->position().x() * TwipsPerLogicalPixel());
  const auto y = static_cast<float>(event->position().y() * TwipsPerLogicalPixel());
  dispatch_.Run([&](FormEvents& handlers) { handlers.SlideImage_MouseUp(button, shift, x, y); });
}

void QtImageControl::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  dispatch_.Run([](FormEvents& handlers) { handlers.SlideImage_DblClick(); });
}

}  // namespace vistrama
