#include "platform/pictures/svg/svg_work.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QTextItem>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>

namespace vistrama {
namespace {

// The prices, in pixels of a plain fill, measured on the raster engine with antialiasing
// (bench/svg_drawing_work): a shape costs its setup whatever its size, an outline its
// segments, a stroke its own setup and its pixels, a dash its own setup; a run of text
// costs its layout, and its glyphs, drawn as paths, each cost about the run's area; a
// gradient, a picture or a blend other than plain "over" costs more a pixel than a plain
// colour.
constexpr double kShapePrice = 700;
constexpr double kSegmentPrice = 60;
constexpr double kStrokePrice = 4000;
constexpr double kStrokeWeight = 30;
constexpr double kDashPrice = 20;
constexpr double kTextPrice = 50000;
constexpr double kGlyphWeight = 6;
constexpr double kGradientWeight = 4;
constexpr double kPictureWeight = 3;
constexpr double kBlendWeight = 3;

double BrushWeight(const QBrush& brush) {
  switch (brush.style()) {
    case Qt::NoBrush:
      return 0;
    case Qt::SolidPattern:
      return 1;
    case Qt::LinearGradientPattern:
    case Qt::RadialGradientPattern:
    case Qt::ConicalGradientPattern:
      return kGradientWeight;
    default:
      return kPictureWeight;
  }
}

// A paint engine that draws nothing and adds up what each drawing call would cost.
// Coordinates come to it untransformed, with the painter's transform in its state.
class MeasuringEngine final : public QPaintEngine {
 public:
  MeasuringEngine() : QPaintEngine(AllFeatures) {}

  double Work() const { return work_; }

  bool begin(QPaintDevice* device) override {
    width_ = device->width();
    height_ = device->height();
    return true;
  }
  bool end() override { return true; }
  void updateState(const QPaintEngineState&) override {}
  Type type() const override { return User; }

  void drawPath(const QPainterPath& path) override {
    Shape(path.controlPointRect(), path.elementCount(), true, [&] { return path.length(); });
  }
  void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
    const QPolygonF polygon(QList<QPointF>(points, points + count));
    Shape(polygon.boundingRect(), count, mode != PolylineMode, [&] { return Length(polygon); });
  }
  void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override {
    const QPolygonF polygon(QPolygon(QList<QPoint>(points, points + count)));
    Shape(polygon.boundingRect(), count, mode != PolylineMode, [&] { return Length(polygon); });
  }
  void drawRects(const QRectF* rects, int count) override {
    for (int i = 0; i < count; ++i) {
      const QRectF rect = rects[i];
      Shape(rect, 4, true, [&] { return 2 * (std::abs(rect.width()) + std::abs(rect.height())); });
    }
  }
  void drawRects(const QRect* rects, int count) override {
    for (int i = 0; i < count; ++i) {
      const QRectF rect(rects[i]);
      drawRects(&rect, 1);
    }
  }
  void drawEllipse(const QRectF& rect) override {
    Shape(rect, 12, true,
          [&] { return M_PI * (std::abs(rect.width()) + std::abs(rect.height())); });
  }
  void drawEllipse(const QRect& rect) override { drawEllipse(QRectF(rect)); }
  void drawLines(const QLineF* lines, int count) override {
    for (int i = 0; i < count; ++i) {
      const QLineF line = lines[i];
      Shape(QRectF(line.p1(), line.p2()).normalized(), 1, false, [&] { return line.length(); });
    }
  }
  void drawLines(const QLine* lines, int count) override {
    for (int i = 0; i < count; ++i) {
      const QLineF line(lines[i]);
      drawLines(&line, 1);
    }
  }
  void drawPoints(const QPointF* points, int count) override {
    for (int i = 0; i < count; ++i)
      Shape(QRectF(points[i], QSizeF()), 1, false, [] { return 0.0; });
  }
  void drawPoints(const QPoint* points, int count) override {
    for (int i = 0; i < count; ++i) drawPoints(std::array{QPointF(points[i])}.data(), 1);
  }
  void drawTextItem(const QPointF& at, const QTextItem& text) override {
    const QRectF bounds(at.x(), at.y() - text.ascent(), text.width(),
                        text.ascent() + text.descent());
    work_ += kTextPrice + kGlyphWeight * static_cast<double>(text.text().size()) * Covered(bounds) *
                              BrushWeight(state->pen().brush()) * Blend();
  }
  void drawPixmap(const QRectF& rect, const QPixmap&, const QRectF&) override { Picture(rect); }
  void drawTiledPixmap(const QRectF& rect, const QPixmap&, const QPointF&) override {
    Picture(rect);
  }
  void drawImage(const QRectF& rect, const QImage&, const QRectF&,
                 Qt::ImageConversionFlags) override {
    Picture(rect);
  }

 private:
  static double Length(const QPolygonF& polygon) {
    double length = 0;
    for (qsizetype i = 1; i < polygon.size(); ++i) {
      length += QLineF(polygon[i - 1], polygon[i]).length();
    }
    return length;
  }

  // How much of the canvas a rectangle in the painter's coordinates covers, in pixels,
  // after the painter's transform and grown by `margin` pixels on every side.
  double Covered(const QRectF& bounds, double margin = 0) const {
    const QRectF mapped = state->transform().mapRect(bounds);
    const auto within = [](double value, double most) {
      return value > 0 ? (value < most ? value : most) : 0.0;
    };
    const double across =
        within(mapped.right() + margin, width_) - within(mapped.left() - margin, width_);
    const double down =
        within(mapped.bottom() + margin, height_) - within(mapped.top() - margin, height_);
    return across > 0 && down > 0 ? across * down : 0;
  }

  double Blend() const {
    return state->compositionMode() == QPainter::CompositionMode_SourceOver ? 1 : kBlendWeight;
  }

  void Shape(const QRectF& bounds, qsizetype segments, bool filled,
             const std::function<double()>& length) {
    work_ += kShapePrice + kSegmentPrice * static_cast<double>(segments);
    if (filled) work_ += Covered(bounds) * BrushWeight(state->brush()) * Blend();
    const QPen& pen = state->pen();
    if (pen.style() == Qt::NoPen || pen.brush().style() == Qt::NoBrush) return;
    const double scale = std::sqrt(std::abs(state->transform().determinant()));
    const double penWidth = std::max(pen.widthF(), 1.0);
    const double width = pen.isCosmetic() ? penWidth : std::max(penWidth * scale, 1.0);
    const double along = length();
    // A stroke covers its length times its width, however often it crosses itself, but
    // no more than the canvas around the shape each time it does.
    work_ += kStrokePrice +
             kStrokeWeight *
                 std::min(Covered(bounds, width / 2) * (1 + static_cast<double>(segments)),
                          (along * scale + width) * width) *
                 BrushWeight(pen.brush()) * Blend();
    if (pen.style() != Qt::SolidLine) {
      double period = 0;
      for (const qreal dash : pen.dashPattern()) period += dash;
      work_ += kDashPrice * along / std::max(period * penWidth, 1e-9);
    }
  }

  void Picture(const QRectF& rect) {
    work_ += kShapePrice + Covered(rect) * kPictureWeight * Blend();
  }

  double work_ = 0;
  double width_ = 0;
  double height_ = 0;
};

// A canvas of the drawn size that only measures.
class MeasuringDevice final : public QPaintDevice {
 public:
  explicit MeasuringDevice(QSize size) : size_(size) {}
  ~MeasuringDevice() override = default;

  QPaintEngine* paintEngine() const override { return &engine_; }
  double Work() const { return engine_.Work(); }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth:
        return size_.width();
      case PdmHeight:
        return size_.height();
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY:
        return 96;
      case PdmWidthMM:
        return size_.width() * 254 / 960;
      case PdmHeightMM:
        return size_.height() * 254 / 960;
      case PdmNumColors:
        return std::numeric_limits<int>::max();
      case PdmDepth:
        return 32;
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        return static_cast<int>(devicePixelRatioFScale());
    }
    return 0;
  }

 private:
  QSize size_;
  mutable MeasuringEngine engine_;
};

}  // namespace

std::int64_t DrawingWork(QSvgRenderer& renderer, QSize canvas) {
  MeasuringDevice device(canvas);
  QPainter painter(&device);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter, QRectF(0, 0, canvas.width(), canvas.height()));
  painter.end();
  const double work = device.Work();
  constexpr double kMost = static_cast<double>(std::numeric_limits<std::int64_t>::max() / 2);
  return static_cast<std::int64_t>(work < kMost ? work : kMost);
}

}  // namespace vistrama
