#pragma once

#include <QImage>
#include <QImageIOHandler>
#include <QSize>

namespace vistrama {

// What an EXIF orientation (1 to 8) asks to put a stored picture upright; none for any
// other value.
QImageIOHandler::Transformations TransformationOf(int orientation);

// Whether a picture stored with `transformation` stands on its side: its upright width is
// its stored height.
bool IsTurned(QImageIOHandler::Transformations transformation);

// `size` with its sides swapped when `turned`.
QSize Turned(QSize size, bool turned);

// The stored pixels put upright: mirrored and flipped first, then turned a quarter
// clockwise, as the EXIF orientation prescribes.
QImage Upright(QImage stored, QImageIOHandler::Transformations transformation);

}  // namespace vistrama
