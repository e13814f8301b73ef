#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>
#include <memory>
#include <string>

#include "platform/common/event_dispatch.h"
#include "platform/common/placed_in_twips.h"
#include "platform/window_system.h"

namespace vistrama {

class QtPicture;

// The image control: a child widget of the main window. It keeps the twips values it is
// given and reports them back unchanged; it rounds them to pixels only to draw. With
// Stretch off it takes its picture's natural size (one picture pixel per device pixel)
// and draws the picture at that size; with Stretch on it keeps its size and draws the
// picture scaled to it. Pixels that the loader delivered at the drawn size are painted
// as they are, only the part that shows; others are scaled once for each placement and
// the result kept, so painting only copies pixels. Made visible in a window that is on
// the screen, it paints at once, so that every picture is seen however soon the next
// one follows. Created with its design-time values: at 0, 0, 972 x 372 twips, no
// picture, Stretch off, visible, no tooltip.
class QtImageControl final : public QWidget, public PlacedInTwips<ImageControl> {
 public:
  QtImageControl(EventDispatch& dispatch, const Screen& screen, QWidget* parent);

  bool Stretch() const override { return stretch_; }
  void SetStretch(bool stretch) override;
  std::shared_ptr<const Picture> GetPicture() const override { return picture_; }
  void SetPicture(std::shared_ptr<const Picture> picture) override;
  std::string ToolTipText() const override { return toolTipText_; }
  void SetToolTipText(const std::string& text) override;
  bool Visible() const override { return visible_; }
  void SetVisible(bool visible) override;

  // The rectangle the control covers, in device pixels of its parent.
  QRect DeviceRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  // The picture scaled to the drawn size, the part that shows, from `offset` on.
  struct ScaledPart {
    QSize drawnSize;
    QRect visible;
    QImage pixels;
    QPoint offset;
  };

  void TakeNaturalSize();
  void Place() override;
  QSize DrawnSize() const;
  QRect VisiblePart(QSize drawnSize) const;
  QPointF PictureOrigin() const;
  const ScaledPart& Rescaled(const QtPicture& picture, QSize drawnSize, QRect visible);
  void PaintNowIfOnScreen();
  double TwipsPerLogicalPixel() const;

  EventDispatch& dispatch_;
  const Screen& screen_;
  bool stretch_ = false;
  bool visible_ = true;
  std::shared_ptr<const Picture> picture_;
  std::string toolTipText_;
  ScaledPart scaled_;
};

}  // namespace vistrama
