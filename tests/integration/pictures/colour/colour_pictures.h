#pragma once

// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <tiffio.h>
#include <webp/encode.h>
#include <zlib.h>

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "doubles/made_profiles.h"
#include "integration/pictures/webp_files.h"

// Pictures written at test time with their colours described in each format's own way.
namespace vistrama::testing {

// A picture's samples, interleaved, 8 or 16 bits (in the machine's order) each.
struct Samples {
  int width = 0;
  int height = 0;
  int channels = 3;
  int depth = 8;
  std::vector<std::uint8_t> bytes;

  std::uint8_t* Sample8(int x, int y) {
    return bytes.data() + (static_cast<std::size_t>(y) * width + x) * channels;
  }
  std::uint16_t* Sample16(int x, int y) {
    return reinterpret_cast<std::uint16_t*>(bytes.data()) +
           (static_cast<std::size_t>(y) * width + x) * channels;
  }
};

// Saturated colours across, light down, every channel moving: what a profile changes most.
inline Samples Sweep(int channels, int depth, int width = 96, int height = 64) {
  Samples samples{
      width, height, channels, depth,
      std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * channels * (depth / 8))};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double across = x / (width - 1.0);
      const double down = y / (height - 1.0);
      const double values[4] = {across, down, 1 - 0.5 * (across + down), 0.3 * (1 - across) * down};
      for (int c = 0; c < channels; ++c) {
        if (depth == 8) {
          samples.Sample8(x, y)[c] = static_cast<std::uint8_t>(values[c] * 255 + 0.5);
        } else {
          samples.Sample16(x, y)[c] = static_cast<std::uint16_t>(values[c] * 65535 + 0.5);
        }
      }
    }
  }
  return samples;
}

inline QByteArray BigEndian32(std::uint32_t value) {
  QByteArray bytes(4, '\0');
  qToBigEndian(value, bytes.data());
  return bytes;
}

inline QByteArray PngChunk(const char* type, const QByteArray& body) {
  const QByteArray typed = QByteArray(type) + body;
  const auto crc = static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), static_cast<uInt>(typed.size())));
  return BigEndian32(static_cast<std::uint32_t>(body.size())) + typed + BigEndian32(crc);
}

inline QByteArray Deflated(const QByteArray& bytes) {
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  QByteArray out(static_cast<qsizetype>(size), '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size,
            reinterpret_cast<const Bytef*>(bytes.constData()), static_cast<uLong>(bytes.size()), 6);
  out.resize(static_cast<qsizetype>(size));
  return out;
}

inline QByteArray IccpChunk(const ProfileBytes& profile) {
  const QByteArray raw(reinterpret_cast<const char*>(profile.data()),
                       static_cast<qsizetype>(profile.size()));
  return PngChunk("iCCP", QByteArray("made", 5) + QByteArray(1, '\0') + Deflated(raw));
}

// A PNG of `samples` (grey or RGB) with `side` chunks ahead of its picture data.
inline QByteArray PngOf(const Samples& samples, const QByteArray& side) {
  const char colourType = samples.channels == 1 ? 0 : 2;
  QByteArray header = BigEndian32(static_cast<std::uint32_t>(samples.width)) +
                      BigEndian32(static_cast<std::uint32_t>(samples.height)) +
                      QByteArray(1, static_cast<char>(samples.depth)) + QByteArray(1, colourType) +
                      QByteArray(3, '\0');
  QByteArray raw;
  const int rowSamples = samples.width * samples.channels;
  for (int y = 0; y < samples.height; ++y) {
    raw.append('\0');
    for (int i = 0; i < rowSamples; ++i) {
      const std::size_t at = static_cast<std::size_t>(y) * rowSamples + i;
      if (samples.depth == 8) {
        raw.append(static_cast<char>(samples.bytes[at]));
      } else {
        const std::uint16_t value =
            reinterpret_cast<const std::uint16_t*>(samples.bytes.data())[at];
        raw.append(static_cast<char>(value >> 8));
        raw.append(static_cast<char>(value & 0xFF));
      }
    }
  }
  return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + side +
         PngChunk("IDAT", Deflated(raw)) + PngChunk("IEND", {});
}

// A JPEG of 8-bit `samples` (grey, RGB or CMYK as Adobe writes it, 255 less the ink),
// every component at full resolution, with `profile` in as many APP2 segments as it needs.
inline QByteArray JpegOf(const Samples& samples, const ProfileBytes& profile,
                         J_COLOR_SPACE stored = JCS_UNKNOWN) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(samples.width);
  info.image_height = static_cast<JDIMENSION>(samples.height);
  info.input_components = samples.channels;
  info.in_color_space = samples.channels == 1   ? JCS_GRAYSCALE
                        : samples.channels == 3 ? JCS_RGB
                                                : JCS_CMYK;
  jpeg_set_defaults(&info);
  if (stored != JCS_UNKNOWN) jpeg_set_colorspace(&info, stored);
  jpeg_set_quality(&info, 95, TRUE);
  for (int c = 0; c < info.num_components; ++c) {
    info.comp_info[c].h_samp_factor = 1;
    info.comp_info[c].v_samp_factor = 1;
  }
  jpeg_start_compress(&info, TRUE);
  if (!profile.empty()) {
    jpeg_write_icc_profile(&info, profile.data(), static_cast<unsigned>(profile.size()));
  }
  std::vector<std::uint8_t> row(static_cast<std::size_t>(samples.width) * samples.channels);
  while (info.next_scanline < info.image_height) {
    const std::uint8_t* source =
        samples.bytes.data() + static_cast<std::size_t>(info.next_scanline) * row.size();
    row.assign(source, source + row.size());
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  QByteArray bytes(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(size));
  std::free(buffer);
  return bytes;
}

// The samples that libjpeg decodes from a JPEG, as it stores them (grey, RGB or CMYK).
inline Samples JpegSamples(const QByteArray& jpeg) {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.constData()),
               static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&info, TRUE);
  if (info.jpeg_color_space == JCS_YCCK) info.out_color_space = JCS_CMYK;
  jpeg_start_decompress(&info);
  Samples samples{static_cast<int>(info.output_width),
                  static_cast<int>(info.output_height),
                  info.output_components,
                  8,
                  {}};
  samples.bytes.resize(static_cast<std::size_t>(samples.width) * samples.height * samples.channels);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = samples.Sample8(0, static_cast<int>(info.output_scanline));
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return samples;
}

// A TIFF of `samples` (grey, RGB, or CMYK as ink) in one strip, with `profile` in its ICC
// tag.
inline QByteArray TiffOf(const Samples& samples, const ProfileBytes& profile) {
  QTemporaryDir folder;
  const QByteArray path = folder.filePath("made.tif").toLocal8Bit();
  TIFF* tiff = TIFFOpen(path.constData(), "w");
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(samples.width));
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(samples.height));
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(samples.channels));
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, static_cast<std::uint16_t>(samples.depth));
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(samples.height));
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  const std::uint16_t photometric = samples.channels == 1   ? PHOTOMETRIC_MINISBLACK
                                    : samples.channels == 3 ? PHOTOMETRIC_RGB
                                                            : PHOTOMETRIC_SEPARATED;
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
  if (photometric == PHOTOMETRIC_SEPARATED) TIFFSetField(tiff, TIFFTAG_INKSET, INKSET_CMYK);
  if (!profile.empty()) {
    TIFFSetField(tiff, TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(profile.size()),
                 profile.data());
  }
  const std::size_t rowBytes =
      static_cast<std::size_t>(samples.width) * samples.channels * (samples.depth / 8);
  std::vector<std::uint8_t> row(rowBytes);
  for (int y = 0; y < samples.height; ++y) {
    std::memcpy(row.data(), samples.bytes.data() + rowBytes * y, rowBytes);
    TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y), 0);
  }
  TIFFClose(tiff);
  QFile file(QString::fromLocal8Bit(path));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// A lossless WebP of 8-bit RGB `samples` in the extended form, with `profile` in its ICCP
// chunk.
inline QByteArray WebpOf(const Samples& samples, const ProfileBytes& profile) {
  std::vector<std::uint8_t> bgra;
  for (std::size_t i = 0; i < samples.bytes.size(); i += 3) {
    bgra.insert(bgra.end(), {samples.bytes[i + 2], samples.bytes[i + 1], samples.bytes[i], 255});
  }
  std::uint8_t* encoded = nullptr;
  const std::size_t size = WebPEncodeLosslessBGRA(bgra.data(), samples.width, samples.height,
                                                  samples.width * 4, &encoded);
  const QByteArray simple(reinterpret_cast<const char*>(encoded), static_cast<qsizetype>(size));
  WebPFree(encoded);
  const QByteArray body =
      Chunk("VP8X", Little(0x20, 4) + Little(static_cast<std::uint32_t>(samples.width - 1), 3) +
                        Little(static_cast<std::uint32_t>(samples.height - 1), 3)) +
      Chunk("ICCP", QByteArray(reinterpret_cast<const char*>(profile.data()),
                               static_cast<qsizetype>(profile.size()))) +
      BitstreamChunks(simple);
  return "RIFF" + Little(static_cast<std::uint32_t>(body.size() + 4), 4) + "WEBP" + body;
}

}  // namespace vistrama::testing
