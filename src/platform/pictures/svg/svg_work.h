#pragma once

#include <QSize>
#include <QSvgRenderer>
#include <cstdint>

namespace vistrama {

// What drawing the parsed drawing at `canvas` would cost the raster engine, in pixels that
// a plain fill covers: every shape, stroke, text and picture that Qt would draw counts the
// part of the canvas it covers, weighted by how costly its brush is to fill, plus a price
// for each shape and each segment or dash of its outline. Found by drawing on a device
// that only measures, which takes a small part of the time the real drawing would.
std::int64_t DrawingWork(QSvgRenderer& renderer, QSize canvas);

}  // namespace vistrama
