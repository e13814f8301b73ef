#include "platform/pictures/tiff/tiff_decoder.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "doubles/failure_matchers.h"
#include "integration/pictures/decoder_probe.h"

namespace vistrama {
namespace {

using testing::DecodeCase;
using testing::ExpectBombDefused;
using testing::ExpectProbes;
using testing::FileCase;
using testing::kMarkedProbes;
using testing::kRedBandsOverBlack;
using testing::MarkedPicture;
using testing::Probe;
using testing::RedBands;

// How a picture is stored: the samples of each pixel come from its colour.
struct Layout {
  std::uint16_t photometric = PHOTOMETRIC_RGB;
  int samples = 3;
  int bits = 8;
  std::uint16_t compression = COMPRESSION_LZW;
  std::uint16_t extra = EXTRASAMPLE_UNSPECIFIED;
  std::uint16_t planar = PLANARCONFIG_CONTIG;
  std::uint32_t rowsPerStrip = 16;
  std::uint32_t tile = 0;
  std::uint16_t predictor = PREDICTOR_NONE;
};

constexpr QRgb kPalette[] = {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};

// Sample `s` of a colour at full scale for `bits`.
unsigned SampleOf(QRgb colour, const Layout& layout, int s) {
  const unsigned top = (1u << layout.bits) - 1;
  const unsigned alpha = static_cast<unsigned>(qAlpha(colour));
  auto scaled = [&](int value) {
    if (layout.extra == EXTRASAMPLE_ASSOCALPHA) value = value * static_cast<int>(alpha) / 255;
    return static_cast<unsigned>(value) * top / 255;
  };
  switch (layout.photometric) {
    case PHOTOMETRIC_MINISWHITE:
      return qGray(colour) < 128 ? top : 0;
    case PHOTOMETRIC_MINISBLACK:
      return s == 0 ? scaled(qGray(colour)) : alpha * top / 255;
    case PHOTOMETRIC_PALETTE:
      return static_cast<unsigned>(std::find(kPalette, kPalette + 3, colour | 0xFF000000u) -
                                   kPalette);
    case PHOTOMETRIC_SEPARATED:
      return s == 3 ? 0
                    : 255 - static_cast<unsigned>(s == 0   ? qRed(colour)
                                                  : s == 1 ? qGreen(colour)
                                                           : qBlue(colour));
    default:
      if (s >= 3) return s == 3 ? alpha * top / 255 : 0;
      return scaled(s == 0 ? qRed(colour) : s == 1 ? qGreen(colour) : qBlue(colour));
  }
}

// Packs the samples of `count` pixels, most significant bits first.
void PackRow(const QImage& picture, int y, const Layout& layout, int sample, int count,
             std::vector<std::uint8_t>& row) {
  std::fill(row.begin(), row.end(), 0);
  const int perPixel = sample < 0 ? layout.samples : 1;
  for (int x = 0; x < count; ++x) {
    const QRgb colour = x < picture.width() && y < picture.height() ? picture.pixel(x, y) : 0;
    for (int s = 0; s < perPixel; ++s) {
      const unsigned value = SampleOf(colour, layout, sample < 0 ? s : sample);
      const size_t index = static_cast<size_t>(x) * perPixel + s;
      if (layout.bits == 16) {
        const auto word = static_cast<std::uint16_t>(value);
        std::memcpy(row.data() + index * 2, &word, 2);
      } else {
        const size_t bit = index * layout.bits;
        row[bit / 8] =
            static_cast<std::uint8_t>(row[bit / 8] | value << (8 - layout.bits - bit % 8));
      }
    }
  }
}

void SetFields(TIFF* tiff, QSize size, const Layout& layout) {
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(size.width()));
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(size.height()));
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(layout.samples));
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, static_cast<std::uint16_t>(layout.bits));
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, layout.photometric);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, layout.compression);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, layout.planar);
  if (layout.compression == COMPRESSION_ADOBE_DEFLATE) TIFFSetField(tiff, TIFFTAG_ZIPQUALITY, 1);
  if (layout.predictor != PREDICTOR_NONE) TIFFSetField(tiff, TIFFTAG_PREDICTOR, layout.predictor);
  if (layout.compression == COMPRESSION_JPEG) {
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
    TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
  }
  const int colourSamples = layout.photometric == PHOTOMETRIC_RGB         ? 3
                            : layout.photometric == PHOTOMETRIC_SEPARATED ? 4
                                                                          : 1;
  if (layout.samples > colourSamples) {
    std::vector<std::uint16_t> extra(static_cast<size_t>(layout.samples - colourSamples),
                                     EXTRASAMPLE_UNSPECIFIED);
    extra[0] = layout.extra;
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, static_cast<std::uint16_t>(extra.size()),
                 extra.data());
  }
  if (layout.photometric == PHOTOMETRIC_PALETTE) {
    std::vector<std::uint16_t> red(size_t{1} << layout.bits), green(red.size()), blue(red.size());
    for (size_t i = 0; i < 3; ++i) {
      red[i] = static_cast<std::uint16_t>(qRed(kPalette[i]) * 257);
      green[i] = static_cast<std::uint16_t>(qGreen(kPalette[i]) * 257);
      blue[i] = static_cast<std::uint16_t>(qBlue(kPalette[i]) * 257);
    }
    TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
  }
  if (layout.tile != 0) {
    TIFFSetField(tiff, TIFFTAG_TILEWIDTH, layout.tile);
    TIFFSetField(tiff, TIFFTAG_TILELENGTH, layout.tile);
  } else {
    TIFFSetField(
        tiff, TIFFTAG_ROWSPERSTRIP,
        std::min<std::uint32_t>(layout.rowsPerStrip, static_cast<std::uint32_t>(size.height())));
  }
}

void WriteTiles(TIFF* tiff, const QImage& picture, const Layout& layout) {
  std::vector<std::uint8_t> tile(static_cast<size_t>(TIFFTileSize64(tiff)));
  std::vector<std::uint8_t> row(static_cast<size_t>(TIFFTileRowSize64(tiff)));
  for (std::uint32_t top = 0; top < static_cast<std::uint32_t>(picture.height());
       top += layout.tile) {
    for (std::uint32_t left = 0; left < static_cast<std::uint32_t>(picture.width());
         left += layout.tile) {
      const QImage part =
          picture.copy(static_cast<int>(left), static_cast<int>(top), static_cast<int>(layout.tile),
                       static_cast<int>(layout.tile));
      for (std::uint32_t r = 0; r < layout.tile; ++r) {
        PackRow(part, static_cast<int>(r), layout, -1, static_cast<int>(layout.tile), row);
        std::memcpy(tile.data() + r * row.size(), row.data(), row.size());
      }
      TIFFWriteTile(tiff, tile.data(), left, top, 0, 0);
    }
  }
}

// Rows come from `colourAt`, so that a large picture need not be held to be written.
using ColourAt = std::function<QImage(int y)>;

void WriteRows(TIFF* tiff, QSize size, const ColourAt& rowAt, const Layout& layout) {
  std::vector<std::uint8_t> row(static_cast<size_t>(TIFFScanlineSize64(tiff)));
  const bool separate = layout.planar == PLANARCONFIG_SEPARATE;
  for (int sample = 0; sample < (separate ? layout.samples : 1); ++sample) {
    for (int y = 0; y < size.height(); ++y) {
      PackRow(rowAt(y), 0, layout, separate ? sample : -1, size.width(), row);
      TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y),
                        static_cast<std::uint16_t>(sample));
    }
  }
}

QByteArray Written(QSize size, const ColourAt& rowAt, const Layout& layout,
                   const QImage* whole = nullptr) {
  QTemporaryDir folder;
  const QString path = folder.filePath("t.tif");
  TIFF* tiff = TIFFOpen(path.toLocal8Bit().constData(), "w");
  EXPECT_NE(tiff, nullptr);
  SetFields(tiff, size, layout);
  if (layout.tile != 0) {
    WriteTiles(tiff, *whole, layout);
  } else {
    WriteRows(tiff, size, rowAt, layout);
  }
  TIFFClose(tiff);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return file.readAll();
}

QByteArray Tiff(const QImage& picture, const Layout& layout) {
  return Written(
      picture.size(), [&](int y) { return picture.copy(0, y, picture.width(), 1); }, layout,
      &picture);
}

QByteArray Marked(QSize size, const Layout& layout) {
  return Tiff(MarkedPicture(size), layout);
}

// The marked picture's colours in grey.
const std::vector<Probe> kGreyProbes = {
    {0.25, 0.5, QColor(qGray(255, 0, 0), qGray(255, 0, 0), qGray(255, 0, 0))},
    {0.75, 0.5, QColor(qGray(0, 0, 255), qGray(0, 0, 255), qGray(0, 0, 255))},
    {0.75, 0.03, Qt::white}};

// A plain black picture of any size, written a zero row at a time: compresses to almost
// nothing.
QByteArray Black(QSize size, const Layout& layout) {
  QTemporaryDir folder;
  const QString path = folder.filePath("black.tif");
  TIFF* tiff = TIFFOpen(path.toLocal8Bit().constData(), "w");
  EXPECT_NE(tiff, nullptr);
  SetFields(tiff, size, layout);
  std::vector<std::uint8_t> row(static_cast<size_t>(TIFFScanlineSize64(tiff)));
  if (layout.photometric == PHOTOMETRIC_SEPARATED) std::fill(row.begin(), row.end(), 0xFF);
  for (int y = 0; y < size.height(); ++y) {
    TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y), 0);
  }
  TIFFClose(tiff);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return file.readAll();
}

class TiffDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(TiffDecodeTest, DecodesAtTheDrawnSizeOverBlack) {
  testing::ExpectDecodedAsInRow(DecodeTiff, GetParam());
}

Layout With(std::function<void(Layout&)> change) {
  Layout layout;
  change(layout);
  return layout;
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, TiffDecodeTest,
    ::testing::Values(
        DecodeCase{"rgb_lzw_scaled",
                   [] {
                     return Marked({1600, 1200}, {});
                   },
                   {800, 600},
                   {1600, 1200},
                   {800, 600},
                   kMarkedProbes},
        DecodeCase{"rgb_one_deflate_strip",
                   [] {
                     return Marked({900, 600}, With([](Layout& l) {
                                     l.compression = COMPRESSION_ADOBE_DEFLATE;
                                     l.rowsPerStrip = 600;
                                   }));
                   },
                   {300, 200},
                   {900, 600},
                   {300, 200},
                   kMarkedProbes},
        DecodeCase{"rgba_16_bit_straight_alpha",
                   [] {
                     return Tiff(RedBands({600, 300}), With([](Layout& l) {
                                   l.samples = 4;
                                   l.bits = 16;
                                   l.extra = EXTRASAMPLE_UNASSALPHA;
                                 }));
                   },
                   {300, 150},
                   {600, 300},
                   {300, 150},
                   kRedBandsOverBlack},
        DecodeCase{"rgba_premultiplied_alpha",
                   [] {
                     return Tiff(RedBands({600, 300}), With([](Layout& l) {
                                   l.samples = 4;
                                   l.extra = EXTRASAMPLE_ASSOCALPHA;
                                 }));
                   },
                   {600, 300},
                   {600, 300},
                   {600, 300},
                   kRedBandsOverBlack},
        DecodeCase{"grey_deflate",
                   [] {
                     return Marked({800, 600}, With([](Layout& l) {
                                     l.photometric = PHOTOMETRIC_MINISBLACK;
                                     l.samples = 1;
                                     l.compression = COMPRESSION_ADOBE_DEFLATE;
                                   }));
                   },
                   {400, 300},
                   {800, 600},
                   {400, 300},
                   kGreyProbes},
        DecodeCase{"grey_16_bit",
                   [] {
                     return Marked({800, 600}, With([](Layout& l) {
                                     l.photometric = PHOTOMETRIC_MINISBLACK;
                                     l.samples = 1;
                                     l.bits = 16;
                                   }));
                   },
                   {800, 600},
                   {800, 600},
                   {800, 600},
                   kGreyProbes},
        DecodeCase{"bilevel_fax",
                   [] {
                     return Marked({800, 600}, With([](Layout& l) {
                                     l.photometric = PHOTOMETRIC_MINISWHITE;
                                     l.samples = 1;
                                     l.bits = 1;
                                     l.compression = COMPRESSION_CCITTFAX4;
                                   }));
                   },
                   {400, 300},
                   {800, 600},
                   {400, 300},
                   {{0.25, 0.5, Qt::black}, {0.75, 0.5, Qt::black}, {0.75, 0.03, Qt::white}}},
        DecodeCase{"palette_4_bit",
                   [] {
                     return Marked({800, 600}, With([](Layout& l) {
                                     l.photometric = PHOTOMETRIC_PALETTE;
                                     l.samples = 1;
                                     l.bits = 4;
                                   }));
                   },
                   {400, 300},
                   {800, 600},
                   {400, 300},
                   kMarkedProbes},
        DecodeCase{"tiled",
                   [] {
                     const QImage p = MarkedPicture({1000, 700});
                     return Tiff(p, With([](Layout& l) { l.tile = 256; }));
                   },
                   {500, 350},
                   {1000, 700},
                   {500, 350},
                   kMarkedProbes},
        DecodeCase{"jpeg_ycbcr",
                   [] {
                     return Marked({1600, 1200},
                                   With([](Layout& l) { l.compression = COMPRESSION_JPEG; }));
                   },
                   {800, 600},
                   {1600, 1200},
                   {800, 600},
                   kMarkedProbes},
        DecodeCase{"cmyk",
                   [] {
                     return Marked({800, 600}, With([](Layout& l) {
                                     l.photometric = PHOTOMETRIC_SEPARATED;
                                     l.samples = 4;
                                   }));
                   },
                   {400, 300},
                   {800, 600},
                   {400, 300},
                   kMarkedProbes},
        DecodeCase{
            "separate_planes",
            [] {
              return Marked({800, 600}, With([](Layout& l) { l.planar = PLANARCONFIG_SEPARATE; }));
            },
            {400, 300},
            {800, 600},
            {400, 300},
            kMarkedProbes},
        DecodeCase{"twenty_four_samples",
                   [] {
                     return Marked({320, 240}, With([](Layout& l) { l.samples = 24; }));
                   },
                   {160, 120},
                   {320, 240},
                   {160, 120},
                   kMarkedProbes}),
    [](const auto& info) { return std::string(info.param.name); });

class TiffFailureTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(TiffFailureTest, RaisesInvalidPicture) {
  testing::ExpectInvalidPicture(DecodeTiff, GetParam().file());
}

// The picture's first strip cut off after `kept` bytes: the directory, written last,
// stays.
QByteArray WithStripCut(QByteArray tiff, qsizetype kept) {
  const qsizetype firstStrip = 8;
  for (qsizetype at = firstStrip + kept; at < firstStrip + 2000; ++at) tiff[at] = '\0';
  return tiff;
}

// The file with its directory's width and height (written as 32-bit values) changed.
QByteArray WithSize(QByteArray tiff, std::uint32_t width, std::uint32_t height) {
  const auto directory = qFromLittleEndian<std::uint32_t>(tiff.constData() + 4);
  const auto entries = qFromLittleEndian<std::uint16_t>(tiff.constData() + directory);
  for (std::uint16_t i = 0; i < entries; ++i) {
    char* entry = tiff.data() + directory + 2 + 12 * i;
    const auto tag = qFromLittleEndian<std::uint16_t>(entry);
    if (tag != TIFFTAG_IMAGEWIDTH && tag != TIFFTAG_IMAGELENGTH) continue;
    qToLittleEndian<std::uint16_t>(TIFF_LONG, entry + 2);
    qToLittleEndian<std::uint32_t>(tag == TIFFTAG_IMAGEWIDTH ? width : height, entry + 8);
  }
  return tiff;
}

INSTANTIATE_TEST_SUITE_P(
    Files, TiffFailureTest,
    ::testing::Values(FileCase{"empty", [] { return QByteArray(); }},
                      FileCase{"header_only", [] { return QByteArray("II*\0\x08\0\0\0", 8); }},
                      FileCase{"truncated",
                               [] {
                                 return testing::FirstTwoThirds(Marked({320, 240}, {}));
                               }},
                      FileCase{"damaged_strip",
                               [] {
                                 return WithStripCut(Marked({320, 240}, With([](Layout& l) {
                                                              l.rowsPerStrip = 240;
                                                            })),
                                                     100);
                               }},
                      FileCase{"huge_header",
                               [] {
                                 return WithSize(Marked({16, 16}, {}), 50000, 50000);
                               }},
                      FileCase{"floating_point_samples",
                               [] {
                                 QTemporaryDir folder;
                                 TIFF* tiff = TIFFOpen(
                                     folder.filePath("f.tif").toLocal8Bit().constData(), "w");
                                 SetFields(tiff, {4, 4}, With([](Layout& l) {
                                             l.bits = 32;
                                             l.compression = COMPRESSION_NONE;
                                           }));
                                 TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
                                 std::vector<float> row(12, 0.5f);
                                 for (std::uint32_t y = 0; y < 4; ++y)
                                   TIFFWriteScanline(tiff, row.data(), y, 0);
                                 TIFFClose(tiff);
                                 QFile file(folder.filePath("f.tif"));
                                 file.open(QIODevice::ReadOnly);
                                 return file.readAll();
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

class TiffBombTest : public ::testing::TestWithParam<FileCase> {};

// Small files that unpack to far more than a picture should take are refused or shown,
// in a bounded amount of memory.
TEST_P(TiffBombTest, StaysWithinMemory) {
  ExpectBombDefused(DecodeTiff, GetParam().file(), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Files, TiffBombTest,
    ::testing::Values(FileCase{"twenty_four_samples_4000_square",
                               [] {
                                 return Black({4000, 4000}, With([](Layout& l) {
                                                l.samples = 24;
                                                l.compression = COMPRESSION_ADOBE_DEFLATE;
                                                l.rowsPerStrip = 4000;
                                              }));
                               }},
                      FileCase{"one_deflate_strip_8000_by_6000",
                               [] {
                                 return Black({8000, 6000}, With([](Layout& l) {
                                                l.compression = COMPRESSION_ADOBE_DEFLATE;
                                                l.rowsPerStrip = 6000;
                                              }));
                               }},
                      FileCase{"one_cmyk_strip_8000_by_6000",
                               [] {
                                 return Black({8000, 6000}, With([](Layout& l) {
                                                l.photometric = PHOTOMETRIC_SEPARATED;
                                                l.samples = 4;
                                                l.compression = COMPRESSION_ADOBE_DEFLATE;
                                                l.rowsPerStrip = 6000;
                                              }));
                               }},
                      FileCase{"black_8000_by_6000_in_strips_on_two_threads",
                               [] {
                                 return Black({8000, 6000}, With([](Layout& l) {
                                                l.compression = COMPRESSION_ADOBE_DEFLATE;
                                                l.rowsPerStrip = 64;
                                              }));
                               }},
                      FileCase{"grey_16000_square_in_one_strip",
                               [] {
                                 return Black({16000, 16000}, With([](Layout& l) {
                                                l.photometric = PHOTOMETRIC_MINISBLACK;
                                                l.samples = 1;
                                                l.compression = COMPRESSION_ADOBE_DEFLATE;
                                                l.rowsPerStrip = 16000;
                                              }));
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

// The two ways of decoding, to compare: one thread, and two threads taking a strip at a
// time, so that small pictures too are shared between them.
const DecodeOptions kOneThread{.threads = 1};
const DecodeOptions kAStripAtATime{.tiffLeastBandBytes = 1};

// Seeded noise in the colours a layout can hold, so that any row or pixel out of place
// shows.
QImage Noise(QSize size, const Layout& layout, quint32 seed) {
  QRandomGenerator random(seed);
  QImage picture(size, QImage::Format_ARGB32);
  const bool alpha = layout.extra != EXTRASAMPLE_UNSPECIFIED;
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) {
      const quint32 value = random.generate();
      picture.setPixel(x, y,
                       layout.photometric == PHOTOMETRIC_PALETTE ? kPalette[value % 3]
                       : alpha                                   ? value
                                                                 : value | 0xFF000000u);
    }
  }
  return picture;
}

struct ThreadsCase {
  const char* name;
  QSize stored;
  QSize drawn;
  Layout layout;
};

void PrintTo(const ThreadsCase& c, std::ostream* out) {
  *out << c.name;
}

class TiffThreadsTest : public ::testing::TestWithParam<ThreadsCase> {};

// Strips decoded on two threads give every pixel that one thread gives, at the stored
// size and scaled down.
TEST_P(TiffThreadsTest, GivesThePixelsOfOneThread) {
  const ThreadsCase& c = GetParam();
  const QByteArray file = Tiff(Noise(c.stored, c.layout, 23), c.layout);
  const auto one = testing::DecodedFrom(DecodeTiff, file, c.drawn, kOneThread);
  const auto two = testing::DecodedFrom(DecodeTiff, file, c.drawn, kAStripAtATime);
  ASSERT_TRUE(one.has_value());
  ASSERT_TRUE(two.has_value());
  EXPECT_EQ(one->report.threads, 1);
  EXPECT_EQ(two->report.threads, 2) << "the file was decoded on one thread only";
  ASSERT_EQ(two->pixels.size(), one->pixels.size());
  for (int y = 0; y < one->pixels.height(); ++y) {
    ASSERT_EQ(std::memcmp(two->pixels.constScanLine(y), one->pixels.constScanLine(y),
                          static_cast<size_t>(one->pixels.width()) * 4),
              0)
        << "row " << y;
  }
  const auto inBands = testing::DecodedFrom(DecodeTiff, file, c.drawn);
  ASSERT_TRUE(inBands.has_value());
  EXPECT_EQ(inBands->pixels, one->pixels);
}

Layout Compressed(std::uint16_t compression, std::function<void(Layout&)> change = {}) {
  Layout layout;
  layout.compression = compression;
  if (change) change(layout);
  return layout;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, TiffThreadsTest,
    ::testing::Values(
        ThreadsCase{
            "lzw_rgb_predictor",
            {1001, 777},
            {333, 259},
            Compressed(COMPRESSION_LZW, [](Layout& l) { l.predictor = PREDICTOR_HORIZONTAL; })},
        ThreadsCase{"lzw_rgb_a_row_a_strip",
                    {257, 301},
                    {257, 301},
                    Compressed(COMPRESSION_LZW, [](Layout& l) { l.rowsPerStrip = 1; })},
        ThreadsCase{"deflate_rgba_predictor",
                    {641, 479},
                    {300, 224},
                    Compressed(COMPRESSION_ADOBE_DEFLATE,
                               [](Layout& l) {
                                 l.samples = 4;
                                 l.extra = EXTRASAMPLE_UNASSALPHA;
                                 l.predictor = PREDICTOR_HORIZONTAL;
                                 l.rowsPerStrip = 37;
                               })},
        ThreadsCase{"none_grey",
                    {515, 389},
                    {515, 389},
                    Compressed(COMPRESSION_NONE,
                               [](Layout& l) {
                                 l.photometric = PHOTOMETRIC_MINISBLACK;
                                 l.samples = 1;
                                 l.rowsPerStrip = 5;
                               })},
        ThreadsCase{"packbits_palette",
                    {333, 555},
                    {111, 185},
                    Compressed(COMPRESSION_PACKBITS,
                               [](Layout& l) {
                                 l.photometric = PHOTOMETRIC_PALETTE;
                                 l.samples = 1;
                                 l.bits = 4;
                                 l.rowsPerStrip = 3;
                               })},
        ThreadsCase{"lzw_16_bit_rgb_predictor",
                    {401, 299},
                    {200, 149},
                    Compressed(COMPRESSION_LZW,
                               [](Layout& l) {
                                 l.bits = 16;
                                 l.predictor = PREDICTOR_HORIZONTAL;
                                 l.rowsPerStrip = 64;
                               })},
        ThreadsCase{"deflate_16_bit_grey_two_strips",
                    {300, 201},
                    {300, 201},
                    Compressed(COMPRESSION_ADOBE_DEFLATE,
                               [](Layout& l) {
                                 l.photometric = PHOTOMETRIC_MINISBLACK;
                                 l.samples = 1;
                                 l.bits = 16;
                                 l.rowsPerStrip = 200;
                               })},
        ThreadsCase{"lzw_bilevel_tall",
                    {37, 2001},
                    {37, 1000},
                    Compressed(COMPRESSION_LZW,
                               [](Layout& l) {
                                 l.photometric = PHOTOMETRIC_MINISWHITE;
                                 l.samples = 1;
                                 l.bits = 1;
                                 l.rowsPerStrip = 7;
                               })}),
    [](const auto& info) { return std::string(info.param.name); });

// The file with strip `strip`'s bytes overwritten: codes that no LZW or deflate stream
// holds.
QByteArray WithStripSpoilt(QByteArray tiff, std::uint32_t strip) {
  QTemporaryDir folder;
  QFile file(folder.filePath("s.tif"));
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(tiff);
  file.close();
  TIFF* reading = TIFFOpen(file.fileName().toLocal8Bit().constData(), "r");
  EXPECT_NE(reading, nullptr);
  const auto offset = static_cast<qsizetype>(TIFFGetStrileOffset(reading, strip));
  const auto bytes = static_cast<qsizetype>(TIFFGetStrileByteCount(reading, strip));
  TIFFClose(reading);
  for (qsizetype at = offset; at < offset + bytes; ++at) tiff[at] = '\xFF';
  return tiff;
}

struct SpoiltCase {
  const char* name;
  std::uint16_t compression;
  std::uint32_t strip;
};

void PrintTo(const SpoiltCase& c, std::ostream* out) {
  *out << c.name;
}

class TiffSpoiltStripTest : public ::testing::TestWithParam<SpoiltCase> {};

// A damaged strip anywhere, whichever thread decodes it, refuses the picture as one
// thread does, and the second thread ends with the decode.
TEST_P(TiffSpoiltStripTest, IsAnInvalidPictureEitherWay) {
  const SpoiltCase& c = GetParam();
  const Layout layout = Compressed(c.compression, [](Layout& l) { l.rowsPerStrip = 8; });
  const QByteArray file = WithStripSpoilt(Tiff(Noise({400, 240}, layout, 5), layout), c.strip);
  testing::ExpectInvalidPicture(DecodeTiff, file, kOneThread);
  testing::ExpectInvalidPicture(DecodeTiff, file, kAStripAtATime);
  testing::ExpectInvalidPicture(DecodeTiff, file);
}

INSTANTIATE_TEST_SUITE_P(
    Strips, TiffSpoiltStripTest,
    ::testing::Values(SpoiltCase{"lzw_first", COMPRESSION_LZW, 0},
                      SpoiltCase{"lzw_second", COMPRESSION_LZW, 1},
                      SpoiltCase{"lzw_middle", COMPRESSION_LZW, 15},
                      SpoiltCase{"lzw_last", COMPRESSION_LZW, 29},
                      SpoiltCase{"deflate_second", COMPRESSION_ADOBE_DEFLATE, 1},
                      SpoiltCase{"deflate_last", COMPRESSION_ADOBE_DEFLATE, 29}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vistrama
