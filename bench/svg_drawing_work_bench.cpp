// The drawings that the SVG work bound prices, each drawn as the show draws it at 1920 x
// 1080, beside the work DrawingWork prices it at: "ns_per_work" is the drawing's time in
// nanoseconds for each unit of work, which the prices keep at about 1 or below on one
// core, so that the bound of 400 Mi units (svg_decoder.cpp) is about half a second.
//   svg_drawing_work_bench [benchmark flags]
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QString>
#include <QSvgRenderer>
#include <cmath>
#include <functional>

#include "platform/pictures/svg/svg_work.h"

namespace vistrama {
namespace {

const QSize kCanvas(1920, 1080);

QByteArray Drawing(const QString& body) {
  return ("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1920\" height=\"1080\">" + body +
          "</svg>")
      .toUtf8();
}

QString Repeated(int count, const std::function<QString(int)>& element) {
  QString body;
  for (int i = 0; i < count; ++i) body += element(i);
  return body;
}

// A map: small polygons with thin borders, winding roads of short segments, labels.
QByteArray Map(int shapes) {
  QRandomGenerator random(11);
  const auto at = [&](double most) { return random.bounded(most); };
  QString body = "<rect width=\"1920\" height=\"1080\" fill=\"#cde\"/>";
  for (int i = 0; i < shapes / 2; ++i) {
    const double x = at(1920);
    const double y = at(1080);
    const double r = 4 + at(16);
    const int corners = 6 + static_cast<int>(at(14));
    QString points;
    for (int k = 0; k < corners; ++k) {
      const double a = 2 * M_PI * k / corners;
      const double reach = r * (0.6 + at(0.4));
      points += QString("%1,%2 ").arg(x + reach * std::cos(a)).arg(y + reach * std::sin(a));
    }
    body += QString("<polygon points=\"%1\" fill=\"#%2\" stroke=\"#333\" stroke-width=\"0.5\"/>")
                .arg(points)
                .arg(random.bounded(0xFFFFFF), 6, 16, QChar('0'));
  }
  for (int i = 0; i < shapes / 2; ++i) {
    double x = at(1920);
    double y = at(1080);
    double a = at(2 * M_PI);
    QString points;
    for (int k = 4 + static_cast<int>(at(8)); k > 0; --k) {
      points += QString("%1,%2 ").arg(x).arg(y);
      a += at(1) - 0.5;
      x += 20 * std::cos(a);
      y += 20 * std::sin(a);
    }
    body += QString("<polyline points=\"%1\" fill=\"none\" stroke=\"#fa0\" stroke-width=\"%2\"/>")
                .arg(points)
                .arg(1 + at(2));
  }
  body += Repeated(std::min(shapes / 20, 600), [&](int i) {
    return QString("<text x=\"%1\" y=\"%2\" font-size=\"9\">Place %3</text>")
        .arg(at(1900))
        .arg(10 + at(1070))
        .arg(i);
  });
  return Drawing(body);
}

QByteArray Layers(int count, const QString& fill, const QString& defs = {}) {
  return Drawing(defs + Repeated(count, [&](int) {
                   return "<rect width=\"1920\" height=\"1080\" fill=\"" + fill +
                          "\" opacity=\"0.3\"/>";
                 }));
}

const QString kGradient =
    "<defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"red\"/>"
    "<stop offset=\"1\" stop-color=\"blue\"/></linearGradient></defs>";

void BM_Draw(benchmark::State& state, const QByteArray& drawing) {
  QSvgRenderer renderer(drawing);
  QImage pixels(kCanvas, QImage::Format_RGB32);
  const double work = static_cast<double>(DrawingWork(renderer, kCanvas));
  for (auto _ : state) {
    pixels.fill(Qt::black);
    QPainter painter(&pixels);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(pixels.rect()));
  }
  state.counters["work"] = work;
  // Seconds for each billionth of the work, in each iteration: nanoseconds a unit.
  state.counters["ns_per_work"] = benchmark::Counter(
      work * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Register(const char* name, const QByteArray& drawing) {
  benchmark::RegisterBenchmark(name, BM_Draw, drawing)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
}

}  // namespace
}  // namespace vistrama

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  using namespace vistrama;
  Register("translucent_layers_100", Layers(100, "red"));
  Register("gradient_layers_50", Layers(50, "url(#g)", kGradient));
  Register(
      "circles_100", Drawing(Repeated(100, [](int) {
        return QString("<circle cx=\"960\" cy=\"540\" r=\"800\" fill=\"red\" opacity=\"0.1\"/>");
      })));
  Register("tiny_rects_100000", Drawing(Repeated(100000, [](int i) {
             return QString("<rect x=\"%1\" y=\"%2\" width=\"2\" height=\"2\" fill=\"red\"/>")
                 .arg(i % 1900)
                 .arg(i / 1900 % 1000);
           })));
  Register("zigzags_100", Drawing(Repeated(100, [](int) {
             return QString(
                 "<path d=\"M0 0 L300 1000 L450 400 L600 1000 L900 0 L800 0 L600 800 L450 200 "
                 "L300 800 L100 0Z\" fill=\"white\" opacity=\"0.3\"/>");
           })));
  Register("wide_polylines_100", Drawing(Repeated(100, [](int) {
             return QString(
                 "<polyline points=\"0,0 1000,700 1500,100\" fill=\"none\" stroke=\"red\" "
                 "stroke-width=\"3\"/>");
           })));
  Register("frames_1000", Drawing(Repeated(1000, [](int) {
             return QString(
                 "<rect x=\"10\" y=\"10\" width=\"1900\" height=\"1060\" fill=\"none\" "
                 "stroke=\"red\" stroke-width=\"2\"/>");
           })));
  Register("text_runs_of_160_glyphs", Drawing(Repeated(125, [](int i) {
             return QString("<text x=\"10\" y=\"%1\" font-size=\"10\">%2</text>")
                 .arg(10 + i % 100 * 10)
                 .arg(QString("abcdefghij").repeated(16));
           })));
  Register("labels_2000", Drawing(Repeated(2000, [](int i) {
             return QString("<text x=\"%1\" y=\"%2\" font-size=\"10\">abcdefghij</text>")
                 .arg(i % 10 * 190)
                 .arg(10 + i / 10 % 100 * 10);
           })));
  Register(
      "big_glyphs_50", Drawing(Repeated(50, [](int) {
        return QString("<text x=\"0\" y=\"1000\" font-size=\"1000\" opacity=\"0.3\">WW</text>");
      })));
  Register("map_3000", Map(3000));
  Register("map_10000", Map(10000));
  Register("map_30000", Map(30000));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
