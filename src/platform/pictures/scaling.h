#pragma once

#include <QImage>
#include <QSize>

namespace vistrama {

// `pixels` at `size`, scaled smoothly when it has another size, in the format that paints
// fastest: 32-bit RGB, or premultiplied ARGB when it has an alpha channel. Pixels of 32 or
// 64 bits are converted in place, and pixels of fewer bits are averaged down band by
// band, so that no full-size copy of a large picture is ever made.
QImage ScaledForScreen(QImage pixels, QSize size);

}  // namespace vistrama
