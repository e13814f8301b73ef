#pragma once

#include <gtest/gtest.h>
#include <libheif/heif.h>

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QStringList>
#include <QtEndian>
#include <cstdint>
#include <memory>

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

// What libheif's own conversion to interleaved RGBA gives with its built-in decoders,
// turned, mirrored and cropped as the file says, composed over black.
inline QImage ByLibheifRgba(const QByteArray& file) {
  const std::unique_ptr<heif_context, void (*)(heif_context*)> context(heif_context_alloc(),
                                                                       heif_context_free);
  EXPECT_EQ(heif_context_read_from_memory_without_copy(context.get(), file.constData(),
                                                       static_cast<size_t>(file.size()), nullptr)
                .code,
            heif_error_Ok);
  heif_image_handle* handle = nullptr;
  EXPECT_EQ(heif_context_get_primary_image_handle(context.get(), &handle).code, heif_error_Ok);
  const std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle*)> held(
      handle, heif_image_handle_release);
  heif_decoding_options* options = heif_decoding_options_alloc();
  options->convert_hdr_to_8bit = 1;
  heif_image* decoded = nullptr;
  EXPECT_EQ(heif_decode_image(handle, &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGBA,
                              options)
                .code,
            heif_error_Ok);
  heif_decoding_options_free(options);
  const std::unique_ptr<heif_image, void (*)(const heif_image*)> image(decoded, heif_image_release);
  const int width = heif_image_get_width(decoded, heif_channel_interleaved);
  const int height = heif_image_get_height(decoded, heif_channel_interleaved);
  int stride = 0;
  const std::uint8_t* rows =
      heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
  QImage picture(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* rgba = rows + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < width; ++x, rgba += 4) {
      picture.setPixel(
          x, y, qRgb(rgba[0] * rgba[3] / 255, rgba[1] * rgba[3] / 255, rgba[2] * rgba[3] / 255));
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

// The file with its colour boxes renamed, so that only the stream says what its colours are.
inline QByteArray WithoutColourBox(QByteArray file) {
  for (qsizetype at = file.indexOf("colr"); at >= 0; at = file.indexOf("colr", at + 4)) {
    file.replace(at, 4, "free");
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
