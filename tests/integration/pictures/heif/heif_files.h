#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QStringList>
#include <QtEndian>
#include <cstdint>

#include "integration/pictures/encoded_by_tool.h"

namespace vistrama::testing {

// A HEIC file of `picture` as heif-enc writes it, with these options besides.
inline QByteArray Heic(const QImage& picture, const QStringList& options = {}) {
  return EncodedByTool(picture, "heif-enc",
                       QStringList{"-q", "90"} + options + QStringList{"{in}", "-o", "{out}"},
                       "heic");
}

// An AVIF file of `picture` as avifenc writes it, with these options besides.
inline QByteArray Avif(const QImage& picture, const QStringList& options = {}) {
  return EncodedByTool(picture, "avifenc",
                       QStringList{"-s", "10"} + options + QStringList{"{in}", "{out}"}, "avif");
}

// Colours (and, where the format has it, alpha) that change in every direction, so that
// each chroma sample, each matrix coefficient and the low bits of a deep picture show in
// the result.
inline QImage Gradient(QSize size, QImage::Format format = QImage::Format_RGB32) {
  QImage picture(size, format);
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) {
      const int red = (x * 65535) / size.width();
      const int green = (y * 65535) / size.height();
      const int blue = ((x * 7 + y * 13) * 257) % 65536;
      const int alpha = picture.hasAlphaChannel() ? 65535 - ((x + y) * 300) % 65536 : 65535;
      picture.setPixelColor(x, y, QColor::fromRgba64(red, green, blue, alpha));
    }
  }
  return picture;
}

// The file with every `box` of it changed by `change`, given the box's body.
template <typename Change>
QByteArray WithBoxes(QByteArray file, const char* box, Change change) {
  for (qsizetype at = file.indexOf(box); at >= 0; at = file.indexOf(box, at + 4)) {
    change(file.data() + at + 4);
  }
  return file;
}

// The file with every image spatial extents box that declares `from` declaring `to`.
inline QByteArray Declaring(const QByteArray& file, QSize from, QSize to) {
  return WithBoxes(file, "ispe", [from, to](char* body) {
    if (qFromBigEndian<std::uint32_t>(body + 4) == static_cast<std::uint32_t>(from.width()) &&
        qFromBigEndian<std::uint32_t>(body + 8) == static_cast<std::uint32_t>(from.height())) {
      qToBigEndian(static_cast<std::uint32_t>(to.width()), body + 4);
      qToBigEndian(static_cast<std::uint32_t>(to.height()), body + 8);
    }
  });
}

}  // namespace vistrama::testing
