#include "platform/pictures/svg/svg_work.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTextItem>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace vistrama {
namespace {

// The prices, in nanoseconds of the raster engine drawing with antialiasing on one core
// of a small machine (bench/svg_drawing_work_bench), which a pixel of a plain translucent
// fill takes: a shape costs its setup whatever its size, and each of its points, a curve
// more for being flattened. A path or polygon is filled scanline by scanline: each row
// that a slanted edge crosses costs about as much as the shape is wide, which makes long
// zigzags and text (whose glyphs Qt SVG draws as paths) costly. A line a pixel wide or
// less is drawn along its length; a wider stroke is filled as an outline, which costs some
// pixels beside it even around a rectangle. A gradient, a picture or a blend other than
// plain "over" costs more a pixel than a plain colour.
constexpr double kShapePrice = 700;
constexpr double kPointPrice = 60;
constexpr double kCurvePrice = 1200;
constexpr double kRowWeight = 3;
constexpr double kStrokePrice = 4000;
constexpr double kThinStrokeWeight = 35;
constexpr double kFastStrokeMargin = 12;
constexpr double kDashPrice = 20;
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

// How the raster engine fills a shape: a rectangle or an ellipse by a fast road, a path
// or polygon scanline by scanline; an open polyline is not filled, but its wide stroke is,
// scanline by scanline; a line or a point not at all.
enum class Fill { Fast, Scanlines, Open, None };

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
    std::vector<QPointF> points;
    points.reserve(static_cast<std::size_t>(path.elementCount()));
    qsizetype curves = 0;
    for (int i = 0; i < path.elementCount(); ++i) {
      const QPainterPath::Element element = path.elementAt(i);
      if (element.isCurveTo()) ++curves;
      points.emplace_back(element.x, element.y);
    }
    Shape(points, curves, Fill::Scanlines);
  }
  void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
    std::vector<QPointF> outline(points, points + count);
    if (count > 0 && mode != PolylineMode) outline.push_back(points[0]);
    Shape(outline, 0, mode == PolylineMode ? Fill::Open : Fill::Scanlines);
  }
  void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override {
    const std::vector<QPointF> outline(points, points + count);
    drawPolygon(outline.data(), count, mode);
  }
  void drawRects(const QRectF* rects, int count) override {
    for (int i = 0; i < count; ++i) {
      const QRectF& r = rects[i];
      Shape({r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft(), r.topLeft()}, 0,
            state->transform().isRotating() ? Fill::Scanlines : Fill::Fast);
    }
  }
  void drawRects(const QRect* rects, int count) override {
    for (int i = 0; i < count; ++i) {
      const QRectF rect(rects[i]);
      drawRects(&rect, 1);
    }
  }
  void drawEllipse(const QRectF& r) override {
    // The outline of an ellipse as its twelve control points would give it.
    const QPointF c = r.center();
    const double a = r.width() / 2;
    const double b = r.height() / 2;
    std::vector<QPointF> outline;
    for (int k = 0; k <= 12; ++k) {
      outline.emplace_back(c.x() + a * std::cos(k * M_PI / 6), c.y() + b * std::sin(k * M_PI / 6));
    }
    Shape(outline, 4, Fill::Fast);
  }
  void drawEllipse(const QRect& rect) override { drawEllipse(QRectF(rect)); }
  void drawLines(const QLineF* lines, int count) override {
    for (int i = 0; i < count; ++i) Shape({lines[i].p1(), lines[i].p2()}, 0, Fill::None);
  }
  void drawLines(const QLine* lines, int count) override {
    for (int i = 0; i < count; ++i)
      Shape({QPointF(lines[i].p1()), QPointF(lines[i].p2())}, 0, Fill::None);
  }
  void drawPoints(const QPointF* points, int count) override {
    for (int i = 0; i < count; ++i) Shape({points[i]}, 0, Fill::None);
  }
  void drawPoints(const QPoint* points, int count) override {
    for (int i = 0; i < count; ++i) Shape({QPointF(points[i])}, 0, Fill::None);
  }
  void drawTextItem(const QPointF& at, const QTextItem& text) override {
    // Reached only where Qt does not hand text over as paths: its glyphs as boxes.
    const QRectF box(at.x(), at.y() - text.ascent(), text.width(), text.ascent() + text.descent());
    Shape({box.topLeft(), box.bottomRight(), box.topRight(), box.bottomLeft()},
          12 * text.text().size(), Fill::Scanlines);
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
  static double Within(double value, double most) {
    return value > 0 ? (value < most ? value : most) : 0.0;
  }

  // The part of the canvas that a rectangle in canvas pixels covers, grown by `margin`.
  double Covered(const QRectF& mapped, double margin = 0) const {
    const double across =
        Within(mapped.right() + margin, width_) - Within(mapped.left() - margin, width_);
    const double down =
        Within(mapped.bottom() + margin, height_) - Within(mapped.top() - margin, height_);
    return across > 0 && down > 0 ? across * down : 0;
  }

  double Blend() const {
    return state->compositionMode() == QPainter::CompositionMode_SourceOver ? 1 : kBlendWeight;
  }

  // A shape whose outline (in the painter's coordinates, control points and all) is
  // `points`, `curves` of them starting curves.
  void Shape(const std::vector<QPointF>& points, qsizetype curves, Fill fill) {
    const QTransform& transform = state->transform();
    double length = 0;
    double slantedRows = 0;
    double left = width_;
    double right = 0;
    double top = height_;
    double bottom = 0;
    QPointF before;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const QPointF at = transform.map(points[i]);
      left = std::min(left, at.x());
      right = std::max(right, at.x());
      top = std::min(top, at.y());
      bottom = std::max(bottom, at.y());
      if (i > 0) {
        length += std::hypot(at.x() - before.x(), at.y() - before.y());
        if (at.x() != before.x() && at.y() != before.y()) {
          slantedRows += std::abs(Within(at.y(), height_) - Within(before.y(), height_));
        }
      }
      before = at;
    }
    const QRectF bounds(QPointF(left, top), QPointF(right, bottom));
    const double wide = Within(right, width_) - Within(left, width_);
    work_ += kShapePrice + kPointPrice * static_cast<double>(points.size()) +
             kCurvePrice * static_cast<double>(curves);
    const double blend = Blend();
    if (fill == Fill::Fast || fill == Fill::Scanlines) {
      const double weight = BrushWeight(state->brush()) * blend;
      work_ += Covered(bounds) * weight;
      if (fill == Fill::Scanlines && weight > 0) work_ += kRowWeight * wide * slantedRows;
    }
    const QPen& pen = state->pen();
    const double penWeight = pen.style() == Qt::NoPen ? 0 : BrushWeight(pen.brush()) * blend;
    if (penWeight == 0) return;
    const double scale = std::sqrt(std::abs(transform.determinant()));
    const double width = pen.isCosmetic() ? std::max(pen.widthF(), 1.0) : pen.widthF() * scale;
    work_ += kStrokePrice;
    if (width <= 1) {
      work_ += kThinStrokeWeight * length * penWeight;
    } else {
      // The outline of a stroke runs along both sides of the shape; filled scanline by
      // scanline, each of its rows costs the whole width around the shape.
      const bool scanlines = fill == Fill::Scanlines || fill == Fill::Open;
      work_ += (scanlines ? std::max(Covered(bounds, width / 2), length * width) +
                                2 * kRowWeight * (wide + width) * slantedRows
                          : length * (width + kFastStrokeMargin)) *
               penWeight;
    }
    if (pen.style() != Qt::SolidLine) {
      double period = 0;
      for (const qreal dash : pen.dashPattern()) period += dash;
      work_ += kDashPrice * length / std::max(period * std::max(width, 1.0), 1e-9);
    }
  }

  void Picture(const QRectF& rect) {
    work_ += kShapePrice + Covered(state->transform().mapRect(rect)) * kPictureWeight * Blend();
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
