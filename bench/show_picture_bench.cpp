// Showing big pictures on a 1920 x 1080 screen: ShowPicture with the real loader and
// image control, painting included; the loader alone; and, for comparison, Qt decoding
// the same JPEG at full size. Peak memory is reported as the counter peak_rss_MiB, the
// process's peak so far: run one benchmark per process (--benchmark_filter) to read it
// for that benchmark alone. Page faults per step are counted after one picture has been
// shown, as in a running show.
//
// With --load-once FILE... it loads each file once instead and prints the outcome, the
// time and the peak memory so far.
//
// The pictures are made once, by a child run of this program, so that making them never
// counts in the peak memory: a 6000 x 4000 JPEG (quality 90, baseline and progressive),
// the first with a restart marker after every row of MCUs (as `jpegtran -restart 1`),
// a 4000 x 3000 PNG (plain, interlaced, and with an alpha channel), a 1920 x 1080 JPEG,
// a 4000 x 3000 lossy WebP (quality 80), a 4000 x 3000 RGB TIFF (LZW with the horizontal
// predictor, 80 rows a strip; also with deflate, packbits and none, for the threaded decode), a
// 2000 x 1500 GIF of 256 dithered colours, and the 6000 x 4000 JPEG and the PNG again with a
// Display P3 profile, whose colours the show converts; all of a plasma with translucent shapes
// and grain, which compress like photos. The floors are the bare library decodes of the same files,
// in-process, at the size the show decodes them at: libjpeg-turbo at scale 1/2 (1 for the
// screen-size one), libpng every row, libwebp scaling to the show's drawn size (1920 x 1440, the
// height overflowing) as it decodes, libtiff every strip and giflib every row of the first image.
// The JPEG with restart markers is measured three ways in one run, by the wall clock: the show's
// step and its decoder alone (both on two threads) against libjpeg-turbo's floor on one.
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <png.h>
#include <sys/resource.h>
#include <tiffio.h>
#include <webp/decode.h>
#include <webp/encode.h>

// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <QApplication>
#include <QColorSpace>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "doubles/show_fixture.h"
#include "platform/common/event_dispatch.h"
#include "platform/host_paths.h"
#include "platform/pictures/jpeg/jpeg_decoder.h"
#include "platform/pictures/png/png_decoder.h"
#include "platform/pictures/tiff/tiff_decoder.h"
#include "platform/posix/heap.h"
#include "platform/qt/qt_drawn_size.h"
#include "platform/qt/qt_image_control.h"
#include "platform/qt/qt_picture_loader.h"
#include "runtime/failure.h"
#include "show/show_picture.h"

namespace vistrama {
namespace {

const QSize kScreen(1920, 1080);
constexpr float kTwipsPerPixel = 15;

QString PictureFolder() {
  return QDir::temp().filePath("vistrama-bench-pictures");
}

std::string PictureFile(const char* name) {
  return QDir(PictureFolder()).filePath(name).toStdString();
}

// A diamond-square plasma, one channel at a time, on a square grid of 2^k + 1 points.
std::vector<float> PlasmaChannel(int side, QRandomGenerator& random) {
  const int last = side - 1;
  std::vector<float> grid(static_cast<size_t>(side) * side);
  auto at = [&](int x, int y) -> float& { return grid[static_cast<size_t>(y) * side + x]; };
  for (const int y : {0, last}) {
    for (const int x : {0, last}) at(x, y) = static_cast<float>(random.generateDouble());
  }
  auto jitter = [&](float amplitude) {
    return amplitude * (static_cast<float>(random.generateDouble()) - 0.5f);
  };
  float amplitude = 0.6f;
  for (int step = last; step > 1; step /= 2, amplitude *= 0.55f) {
    const int half = step / 2;
    for (int y = half; y < last; y += step) {
      for (int x = half; x < last; x += step) {
        at(x, y) = (at(x - half, y - half) + at(x + half, y - half) + at(x - half, y + half) +
                    at(x + half, y + half)) /
                       4 +
                   jitter(amplitude);
      }
    }
    for (int y = 0; y <= last; y += half) {
      for (int x = (y / half) % 2 == 0 ? half : 0; x <= last; x += step) {
        float sum = 0;
        int count = 0;
        auto add = [&](bool inside, int nx, int ny) {
          if (!inside) return;
          sum += at(nx, ny);
          ++count;
        };
        add(x >= half, x - half, y);
        add(x + half <= last, x + half, y);
        add(y >= half, x, y - half);
        add(y + half <= last, x, y + half);
        at(x, y) = sum / static_cast<float>(count) + jitter(amplitude);
      }
    }
  }
  return grid;
}

QImage Plasma(QSize size, QRandomGenerator& random) {
  int side = 2;
  while (side < std::max(size.width(), size.height())) side *= 2;
  ++side;
  std::vector<float> channels[3];
  for (auto& channel : channels) channel = PlasmaChannel(side, random);
  QImage image(size, QImage::Format_RGB32);
  for (int y = 0; y < size.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < size.width(); ++x) {
      int rgb[3];
      for (int c = 0; c < 3; ++c) {
        rgb[c] = std::clamp(static_cast<int>(channels[c][static_cast<size_t>(y) * side + x] * 255),
                            0, 255);
      }
      line[x] = qRgb(rgb[0], rgb[1], rgb[2]);
    }
  }
  return image;
}

// A quarter-size plasma with translucent ellipses, enlarged smoothly, with grain.
QImage PhotoLike(QSize size, quint32 seed) {
  QRandomGenerator random(seed);
  QImage small = Plasma(size / 4, random);
  QPainter painter(&small);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  for (int i = 0; i < 7; ++i) {
    painter.setBrush(QColor(random.bounded(256), random.bounded(256), random.bounded(256),
                            90 + random.bounded(130)));
    painter.drawEllipse(QPointF(random.bounded(small.width()), random.bounded(small.height())),
                        small.width() * (0.04 + random.bounded(0.18)),
                        small.height() * (0.04 + random.bounded(0.2)));
  }
  painter.end();
  QImage photo = small.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                     .convertToFormat(QImage::Format_RGB32);
  quint32 state = seed;
  auto next = [&state] { return (state = state * 1664525u + 1013904223u) >> 24; };
  for (int y = 0; y < size.height(); ++y) {
    uchar* line = photo.scanLine(y);
    for (int x = 0; x < size.width() * 4; ++x) {
      if (x % 4 == 3) continue;
      const int grain = (static_cast<int>(next()) + static_cast<int>(next()) - 255) / 14;
      line[x] = static_cast<uchar>(std::clamp(line[x] + grain, 0, 255));
    }
  }
  return photo;
}

// The picture as an interlaced 8-bit RGB PNG, which Qt's writer does not make.
bool SaveInterlacedPng(const QImage& picture, const QString& path) {
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
  FILE* file = std::fopen(path.toLocal8Bit().constData(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(rgb.width()),
               static_cast<png_uint_32>(rgb.height()), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_bytep> rows(static_cast<size_t>(rgb.height()));
  for (int y = 0; y < rgb.height(); ++y) {
    rows[static_cast<size_t>(y)] = const_cast<png_bytep>(rgb.constScanLine(y));
  }
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

// The photo with an alpha channel that falls off from the centre.
QImage WithAlpha(QImage photo) {
  photo = photo.convertToFormat(QImage::Format_ARGB32);
  const double cx = photo.width() / 2.0;
  const double cy = photo.height() / 2.0;
  for (int y = 0; y < photo.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
    for (int x = 0; x < photo.width(); ++x) {
      const double d = std::hypot((x - cx) / cx, (y - cy) / cy);
      line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]),
                      std::clamp(static_cast<int>(255 * (1.4 - d)), 0, 255));
    }
  }
  return photo;
}

bool SaveProgressiveJpeg(const QImage& picture, const QString& path) {
  QImageWriter writer(path, "jpeg");
  writer.setQuality(90);
  writer.setProgressiveScanWrite(true);
  return writer.write(picture);
}

// The JPEG at `from` with a restart marker after every row of MCUs, its coefficients
// copied as they are: what `jpegtran -restart 1` writes.
bool SaveWithRestartMarkers(const QString& from, const QString& path) {
  QFile in(from);
  if (!in.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = in.readAll();
  jpeg_decompress_struct source{};
  jpeg_compress_struct target{};
  jpeg_error_mgr errors{};
  source.err = jpeg_std_error(&errors);
  target.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&source);
  jpeg_create_compress(&target);
  jpeg_mem_src(&source, reinterpret_cast<const unsigned char*>(bytes.constData()),
               static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&source, TRUE);
  jvirt_barray_ptr* coefficients = jpeg_read_coefficients(&source);
  jpeg_copy_critical_parameters(&source, &target);
  target.restart_in_rows = 1;
  unsigned char* written = nullptr;
  unsigned long length = 0;
  jpeg_mem_dest(&target, &written, &length);
  jpeg_write_coefficients(&target, coefficients);
  jpeg_finish_compress(&target);
  jpeg_finish_decompress(&source);
  jpeg_destroy_compress(&target);
  jpeg_destroy_decompress(&source);
  QFile out(path);
  const bool saved = out.open(QIODevice::WriteOnly) &&
                     out.write(reinterpret_cast<const char*>(written),
                               static_cast<qint64>(length)) == static_cast<qint64>(length);
  std::free(written);
  return saved;
}

bool SaveWebp(const QImage& picture, const QString& path) {
  const QImage bgra = picture.convertToFormat(QImage::Format_RGB32);
  std::uint8_t* encoded = nullptr;
  const size_t size = WebPEncodeBGRA(bgra.constBits(), bgra.width(), bgra.height(),
                                     static_cast<int>(bgra.bytesPerLine()), 80, &encoded);
  QFile file(path);
  const bool saved = size > 0 && file.open(QIODevice::WriteOnly) &&
                     file.write(reinterpret_cast<const char*>(encoded),
                                static_cast<qint64>(size)) == static_cast<qint64>(size);
  WebPFree(encoded);
  return saved;
}

// Each row is copied before it is written: libtiff's predictor may difference the row it
// is given in place.
bool SaveTiff(const QImage& picture, const QString& path, std::uint16_t compression) {
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
  TIFF* tiff = TIFFOpen(path.toLocal8Bit().constData(), "w");
  if (tiff == nullptr) return false;
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(rgb.width()));
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(rgb.height()));
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
  if (compression == COMPRESSION_LZW || compression == COMPRESSION_ADOBE_DEFLATE) {
    TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  }
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 80);
  std::vector<std::uint8_t> row(static_cast<size_t>(rgb.width()) * 3);
  bool written = true;
  for (int y = 0; y < rgb.height() && written; ++y) {
    std::memcpy(row.data(), rgb.constScanLine(y), row.size());
    written = TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y), 0) == 1;
  }
  TIFFClose(tiff);
  return written;
}

// The colour table padded with black to the 256 entries of an 8-bit GIF.
ColorMapObject* GifColoursOf(const QImage& indexed) {
  const QList<QRgb> table = indexed.colorTable();
  std::vector<GifColorType> colours(256, GifColorType{0, 0, 0});
  for (qsizetype i = 0; i < std::min<qsizetype>(table.size(), 256); ++i) {
    colours[static_cast<size_t>(i)] = {static_cast<GifByteType>(qRed(table[i])),
                                       static_cast<GifByteType>(qGreen(table[i])),
                                       static_cast<GifByteType>(qBlue(table[i]))};
  }
  return GifMakeMapObject(256, colours.data());
}

// Each row is copied, as giflib takes the rows it writes as modifiable.
bool SaveGif(const QImage& picture, const QString& path) {
  const QImage indexed = picture.convertToFormat(QImage::Format_Indexed8);
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.toLocal8Bit().constData(), false, &error);
  if (gif == nullptr) return false;
  ColorMapObject* colours = GifColoursOf(indexed);
  bool written =
      EGifPutScreenDesc(gif, indexed.width(), indexed.height(), 8, 0, colours) == GIF_OK &&
      EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_OK;
  std::vector<GifPixelType> row(static_cast<size_t>(indexed.width()));
  for (int y = 0; y < indexed.height() && written; ++y) {
    std::memcpy(row.data(), indexed.constScanLine(y), row.size());
    written = EGifPutLine(gif, row.data(), indexed.width()) == GIF_OK;
  }
  GifFreeMapObject(colours);
  return EGifCloseFile(gif, &error) == GIF_OK && written;
}

// The same pixels with a Display P3 profile, which Qt's writers embed (JPEG's APP2, PNG's
// iCCP): the show converts their colours, the others cost nothing.
QImage InDisplayP3(const QImage& picture) {
  QImage tagged = picture;
  tagged.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
  return tagged;
}

int MakePictures(const QString& folder) {
  QDir().mkpath(folder);
  const QImage photo6000 = PhotoLike({6000, 4000}, 1);
  const QImage photo4000 = PhotoLike({4000, 3000}, 2);
  const bool made =
      photo6000.save(folder + "/photo.jpg", "jpeg", 90) &&
      photo4000.save(folder + "/photo.png", "png") &&
      SaveProgressiveJpeg(photo6000, folder + "/progressive.jpg") &&
      SaveWithRestartMarkers(folder + "/photo.jpg", folder + "/restart.jpg") &&
      WithAlpha(photo4000).save(folder + "/alpha.png", "png") &&
      SaveInterlacedPng(photo4000, folder + "/interlaced.png") &&
      PhotoLike({1920, 1080}, 3).save(folder + "/screen.jpg", "jpeg", 90) &&
      SaveWebp(photo4000, folder + "/photo.webp") &&
      SaveTiff(photo4000, folder + "/photo.tif", COMPRESSION_LZW) &&
      SaveTiff(photo4000, folder + "/deflate.tif", COMPRESSION_ADOBE_DEFLATE) &&
      SaveTiff(photo4000, folder + "/packbits.tif", COMPRESSION_PACKBITS) &&
      SaveTiff(photo4000, folder + "/plain.tif", COMPRESSION_NONE) &&
      SaveGif(photo4000.scaled(2000, 1500, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
              folder + "/photo.gif") &&
      InDisplayP3(photo6000).save(folder + "/p3.jpg", "jpeg", 90) &&
      InDisplayP3(photo4000).save(folder + "/p3.png", "png");
  return made ? 0 : 1;
}

void EnsurePictures() {
  const QString folder = PictureFolder();
  // The last picture made: the others are there too.
  if (QFileInfo::exists(folder + "/photo.gif") && QFileInfo::exists(folder + "/plain.tif") &&
      QFileInfo::exists(folder + "/restart.jpg") && QFileInfo::exists(folder + "/p3.png")) {
    return;
  }
  if (QProcess::execute(QCoreApplication::applicationFilePath(), {"--make-pictures", folder})) {
    std::fprintf(stderr, "could not make the pictures in %s\n", qPrintable(folder));
    std::exit(1);
  }
}

double PeakRssMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The page faults of the process so far that the kernel served without reading a file:
// mostly pages of memory touched for the first time.
double MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_minflt);
}

// Reported per step: the page faults that one picture costs.
class FaultCount {
 public:
  FaultCount() : start_(MinorFaults()) {}
  void Report(benchmark::State& state) const {
    state.counters["peak_rss_MiB"] = PeakRssMiB();
    state.counters["faults_per_step"] =
        benchmark::Counter(MinorFaults() - start_, benchmark::Counter::kAvgIterations);
  }

 private:
  double start_;
};

void BM_LoadPicture(benchmark::State& state, const char* name) {
  EnsurePictures();
  QtPictureLoader loader(kScreen);
  const std::string path = ToWindowsView(PictureFile(name));
  benchmark::DoNotOptimize(loader.LoadPicture(path));
  const FaultCount faults;
  for (auto _ : state) benchmark::DoNotOptimize(loader.LoadPicture(path));
  faults.Report(state);
}

void BM_FullSizeDecode(benchmark::State& state, const char* name) {
  EnsurePictures();
  const QString path = QString::fromStdString(PictureFile(name));
  const FaultCount faults;
  for (auto _ : state) {
    QImageReader reader(path);
    benchmark::DoNotOptimize(reader.read());
  }
  faults.Report(state);
}

// The decode floor of a JPEG: libjpeg-turbo alone at scale 1/`denominator` (1/2 is the
// scale the loader takes for 6000 x 4000 on this screen, 1 for a picture of the screen's
// size), rows decoded and dropped, as tjbench -scale 1/2;
// the heap keeps its large blocks as it does in the show, so that a progressive
// picture's coefficients are not faulted in afresh for every decode.
void BM_JpegFloor(benchmark::State& state, const char* name, unsigned denominator) {
  EnsurePictures();
  KeepLargeBlocks();
  QFile file(QString::fromStdString(PictureFile(name)));
  if (!file.open(QIODevice::ReadOnly)) state.SkipWithError("cannot open");
  const QByteArray bytes = file.readAll();
  const FaultCount faults;
  for (auto _ : state) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGRX;
    info.scale_num = 1;
    info.scale_denom = denominator;
    jpeg_start_decompress(&info);
    std::vector<JSAMPLE> row(static_cast<size_t>(info.output_width) * 4);
    JSAMPROW rows[] = {row.data()};
    while (info.output_scanline < info.output_height) jpeg_read_scanlines(&info, rows, 1);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    benchmark::DoNotOptimize(row.data());
  }
  faults.Report(state);
}

// The JPEG decoder of the show alone, at the size the show draws the picture at (from
// libjpeg-turbo's rows at scale 1/2): for a picture with restart markers on two threads,
// against BM_JpegFloor's one. Its CPU time is that of the whole process, both threads.
void BM_JpegDecoder(benchmark::State& state, const char* name) {
  EnsurePictures();
  KeepLargeBlocks();
  QFile file(QString::fromStdString(PictureFile(name)));
  if (!file.open(QIODevice::ReadOnly)) state.SkipWithError("cannot open");
  const DecodeRequest drawn{
      [](QSize stored) { return stored.scaled(kScreen, Qt::KeepAspectRatio); }};
  const std::optional<DecodedPicture> first = DecodeJpeg(file, drawn);
  state.counters["in_halves"] = first && first->report.jpegInHalves ? 1 : 0;
  const FaultCount faults;
  for (auto _ : state) benchmark::DoNotOptimize(DecodeJpeg(file, drawn));
  faults.Report(state);
}

// The decode floor of a PNG: libpng alone, every row decoded (with its interlace
// handling) and dropped.
void BM_PngFloor(benchmark::State& state, const char* name) {
  EnsurePictures();
  const std::string path = PictureFile(name);
  const FaultCount faults;
  for (auto _ : state) {
    FILE* file = std::fopen(path.c_str(), "rb");
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_read_info(png, info);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const png_uint_32 high = png_get_image_height(png, info);
    std::vector<png_byte> row(png_get_rowbytes(png, info));
    for (int pass = 0; pass < passes; ++pass) {
      for (png_uint_32 y = 0; y < high; ++y) png_read_row(png, row.data(), nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    benchmark::DoNotOptimize(row.data());
  }
  faults.Report(state);
}

// The PNG decoder's step, without the loader around it: the picture decoded at the size
// the show draws it at, its data inflated the given way (libpng alone is the single-thread
// path; the threads counter says whether the fastest way took the second thread). CPU
// time counts every thread of the process, so that it shows what the second thread
// costs; the wall time what it gains.
void BM_PngDecode(benchmark::State& state, const char* name, PngInflation inflation) {
  EnsurePictures();
  KeepLargeBlocks();
  QFile file(QString::fromStdString(PictureFile(name)));
  if (!file.open(QIODevice::ReadOnly)) {
    state.SkipWithError("cannot open");
    return;
  }
  const DecodeRequest drawn{
      [](QSize stored) { return DrawnPictureSize(stored, ScreenOfPixels(kScreen)); },
      {.pngInflation = inflation}};
  const std::optional<DecodedPicture> first = DecodePng(file, drawn);
  state.counters["threads"] = first ? first->report.threads : 0;
  const FaultCount faults;
  for (auto _ : state) benchmark::DoNotOptimize(DecodePng(file, drawn));
  faults.Report(state);
}

QByteArray FileBytes(const char* name) {
  QFile file(QString::fromStdString(PictureFile(name)));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// One decode by libwebp, scaled as it goes to the size of `pixels`, as BGRA, with its
// second thread for filtering.
bool DecodeWebpScaled(const QByteArray& bytes, QSize size, std::vector<std::uint8_t>& pixels) {
  WebPDecoderConfig config;
  if (WebPInitDecoderConfig(&config) == 0) return false;
  config.options.use_threads = 1;
  config.options.use_scaling = 1;
  config.options.scaled_width = size.width();
  config.options.scaled_height = size.height();
  config.output.colorspace = MODE_BGRA;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = pixels.data();
  config.output.u.RGBA.stride = size.width() * 4;
  config.output.u.RGBA.size = pixels.size();
  const VP8StatusCode status = WebPDecode(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                          static_cast<size_t>(bytes.size()), &config);
  WebPFreeDecBuffer(&config.output);
  return status == VP8_STATUS_OK;
}

// The decode floor of a WebP: libwebp alone, scaling to the size the show draws the
// picture at as it decodes, into the same pixels every time; the heap keeps its large
// blocks as in the show.
void BM_WebpFloor(benchmark::State& state, const char* name) {
  EnsurePictures();
  KeepLargeBlocks();
  const QByteArray bytes = FileBytes(name);
  WebPBitstreamFeatures features{};
  if (WebPGetFeatures(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                      static_cast<size_t>(bytes.size()), &features) != VP8_STATUS_OK) {
    state.SkipWithError("not a WebP");
    return;
  }
  const QSize size =
      DrawnPictureSize(QSize(features.width, features.height), ScreenOfPixels(kScreen));
  std::vector<std::uint8_t> pixels(static_cast<size_t>(size.width()) * size.height() * 4);
  const FaultCount faults;
  for (auto _ : state) {
    if (!DecodeWebpScaled(bytes, size, pixels)) {
      state.SkipWithError("cannot decode");
      break;
    }
    benchmark::DoNotOptimize(pixels.data());
  }
  faults.Report(state);
}

// One decode by libtiff of every strip in turn into `strip`, which grows to a strip.
bool DecodeTiffStrips(const std::string& path, std::vector<std::uint8_t>& strip) {
  TIFF* tiff = TIFFOpen(path.c_str(), "r");
  if (tiff == nullptr) return false;
  strip.resize(static_cast<size_t>(TIFFStripSize64(tiff)));
  bool decoded = true;
  const std::uint32_t strips = TIFFNumberOfStrips(tiff);
  for (std::uint32_t s = 0; s < strips && decoded; ++s) {
    decoded = TIFFReadEncodedStrip(tiff, s, strip.data(), static_cast<tmsize_t>(strip.size())) >= 0;
  }
  TIFFClose(tiff);
  return decoded;
}

// A decode floor: the named picture decoded by `decode` again and again into the same
// `Buffer`, with the heap keeping its large blocks as in the show.
template <typename Buffer>
void RunFloor(benchmark::State& state, const char* name,
              bool (*decode)(const std::string& path, Buffer& buffer)) {
  EnsurePictures();
  KeepLargeBlocks();
  const std::string path = PictureFile(name);
  Buffer buffer;
  const FaultCount faults;
  for (auto _ : state) {
    if (!decode(path, buffer)) {
      state.SkipWithError("cannot decode");
      break;
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  faults.Report(state);
}

// The decode floor of a TIFF: libtiff alone, every strip decoded and dropped. TIFFOpen
// maps the file, so its pages count among the faults of every step.
void BM_TiffFloor(benchmark::State& state, const char* name) {
  RunFloor(state, name, DecodeTiffStrips);
}

// The TIFF decoder itself at the size the show draws the picture at, on two threads or on
// one: the threaded step against the floor above, the floor's own thread alone.
void BM_TiffDecode(benchmark::State& state, const char* name, bool twoThreads) {
  EnsurePictures();
  KeepLargeBlocks();
  const ScreenTwips screen = ScreenOfPixels(kScreen);
  const DecodeRequest request{[&](QSize stored) { return DrawnPictureSize(stored, screen); },
                              {.threads = twoThreads ? 2 : 1}};
  int threads = 0;
  const FaultCount faults;
  for (auto _ : state) {
    QFile file(QString::fromStdString(PictureFile(name)));
    if (!file.open(QIODevice::ReadOnly)) {
      state.SkipWithError("cannot open");
      break;
    }
    const std::optional<DecodedPicture> decoded = DecodeTiff(file, request);
    threads = decoded ? decoded->report.threads : 0;
    benchmark::DoNotOptimize(decoded);
  }
  state.counters["threads"] = threads;
  faults.Report(state);
}

// Skips the extensions and their data blocks up to the first image's descriptor.
bool ReadToFirstImage(GifFileType* gif) {
  GifRecordType type = UNDEFINED_RECORD_TYPE;
  while (DGifGetRecordType(gif, &type) != GIF_ERROR && type == EXTENSION_RECORD_TYPE) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
    while (block != nullptr) {
      if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
    }
  }
  return type == IMAGE_DESC_RECORD_TYPE && DGifGetImageDesc(gif) != GIF_ERROR;
}

// One decode by giflib of the first image's every row into `row`.
bool DecodeGifRows(const std::string& path, std::vector<GifPixelType>& row) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) return false;
  bool decoded = ReadToFirstImage(gif);
  if (decoded) {
    const int width = gif->Image.Width;
    row.resize(static_cast<size_t>(width));
    for (int y = 0; y < gif->Image.Height && decoded; ++y) {
      decoded = DGifGetLine(gif, row.data(), width) != GIF_ERROR;
    }
  }
  DGifCloseFile(gif, &error);
  return decoded;
}

// The decode floor of a GIF: giflib alone, every row of the first image decoded to colour
// indices and dropped.
void BM_GifFloor(benchmark::State& state, const char* name) {
  RunFloor(state, name, DecodeGifRows);
}

// The show's screen: 1920 x 1080 pixels at 15 twips a pixel.
testing::FakeScreen BenchScreen() {
  testing::FakeScreen screen;
  screen.width = static_cast<float>(kScreen.width()) * kTwipsPerPixel;
  screen.height = static_cast<float>(kScreen.height()) * kTwipsPerPixel;
  return screen;
}

// ShowPicture on the real loader and image control, then the window painted into an
// image the size of the screen.
void BM_ShowPicture(benchmark::State& state, const char* name) {
  EnsurePictures();
  testing::FakeProcess process;
  testing::FakeDialogs dialogs;
  testing::FakeTextFiles files;
  testing::AlreadyRegisteredApi api;
  testing::FakeScreen screen = BenchScreen();
  QtPictureLoader pictures(kScreen);
  Show show{ShowState{}, Platform{process, dialogs, files, pictures, screen, api}};
  show.State.ScreenPixelsWide = kScreen.width();
  show.State.ScreenPixelsHigh = kScreen.height();
  show.State.DrivePrefix = ToWindowsView(PictureFolder().toStdString());
  show.State.PictureCount = 1;
  show.State.PictureNames.Append(name);
  show.State.PictureTips.Append("A photograph");

  EventDispatch dispatch(dialogs, [](ExitStatus) {});
  QWidget window;
  window.setGeometry(QRect(QPoint(0, 0), kScreen));
  window.setAutoFillBackground(true);
  window.setPalette(QPalette(Qt::black));
  QtImageControl image(dispatch, screen, &window);
  QImage painted(kScreen, QImage::Format_RGB32);
  // Two pictures first, so that both picture buffers that take turns exist.
  for (int warm = 0; warm < 2; ++warm) {
    ShowPicture(show, image, 1);
    window.render(&painted);
  }
  const FaultCount faults;
  for (auto _ : state) {
    ShowPicture(show, image, 1);
    window.render(&painted);
    benchmark::DoNotOptimize(painted.constBits());
  }
  faults.Report(state);
}

BENCHMARK_CAPTURE(BM_ShowPicture, jpeg_6000x4000, "photo.jpg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShowPicture, progressive_jpeg_6000x4000, "progressive.jpg")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShowPicture, jpeg_1920x1080, "screen.jpg")->Unit(benchmark::kMillisecond);
// Two threads: the time that counts is the wall clock's.
BENCHMARK_CAPTURE(BM_ShowPicture, restart_jpeg_6000x4000, "restart.jpg")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_JpegDecoder, restart_jpeg_6000x4000, "restart.jpg")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_JpegDecoder, jpeg_6000x4000, "photo.jpg")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_JpegFloor, restart_jpeg_6000x4000, "restart.jpg", 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ShowPicture, p3_jpeg_6000x4000, "p3.jpg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShowPicture, png_4000x3000, "photo.png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShowPicture, p3_png_4000x3000, "p3.png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShowPicture, alpha_png_4000x3000, "alpha.png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShowPicture, interlaced_png_4000x3000, "interlaced.png")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShowPicture, webp_4000x3000, "photo.webp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShowPicture, tiff_4000x3000, "photo.tif")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShowPicture, gif_2000x1500, "photo.gif")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadPicture, jpeg_6000x4000, "photo.jpg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadPicture, png_4000x3000, "photo.png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FullSizeDecode, jpeg_6000x4000, "photo.jpg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_JpegFloor, jpeg_6000x4000, "photo.jpg", 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_JpegFloor, progressive_jpeg_6000x4000, "progressive.jpg", 2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_JpegFloor, jpeg_1920x1080, "screen.jpg", 1)->Unit(benchmark::kMillisecond);
// The PNG floor beside the decoder's step every way it may inflate, process CPU time and
// wall time: run with --benchmark_filter=Png --benchmark_repetitions=5
// --benchmark_enable_random_interleaving=true for the ratios of one run.
#define PNG_BENCH(name, file)                                                            \
  BENCHMARK_CAPTURE(BM_PngFloor, name, file)                                             \
      ->Unit(benchmark::kMillisecond)                                                    \
      ->MeasureProcessCPUTime()                                                          \
      ->UseRealTime();                                                                   \
  BENCHMARK_CAPTURE(BM_PngDecode, name##_libpng_alone, file, PngInflation::kLibpngAlone) \
      ->Unit(benchmark::kMillisecond)                                                    \
      ->MeasureProcessCPUTime()                                                          \
      ->UseRealTime();                                                                   \
  BENCHMARK_CAPTURE(BM_PngDecode, name##_ring, file, PngInflation::kRing)                \
      ->Unit(benchmark::kMillisecond)                                                    \
      ->MeasureProcessCPUTime()                                                          \
      ->UseRealTime();                                                                   \
  BENCHMARK_CAPTURE(BM_PngDecode, name##_whole, file, PngInflation::kWhole)              \
      ->Unit(benchmark::kMillisecond)                                                    \
      ->MeasureProcessCPUTime()                                                          \
      ->UseRealTime();                                                                   \
  BENCHMARK_CAPTURE(BM_PngDecode, name##_step, file, PngInflation::kFastest)             \
      ->Unit(benchmark::kMillisecond)                                                    \
      ->MeasureProcessCPUTime()                                                          \
      ->UseRealTime()
PNG_BENCH(png_4000x3000, "photo.png");
PNG_BENCH(alpha_png_4000x3000, "alpha.png");
PNG_BENCH(interlaced_png_4000x3000, "interlaced.png");
BENCHMARK_CAPTURE(BM_WebpFloor, webp_4000x3000, "photo.webp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TiffFloor, tiff_4000x3000, "photo.tif")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GifFloor, gif_2000x1500, "photo.gif")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TiffDecode, tiff_4000x3000_two_threads, "photo.tif", true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TiffDecode, tiff_4000x3000_one_thread, "photo.tif", false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TiffFloor, deflate_tiff_4000x3000, "deflate.tif")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TiffDecode, deflate_tiff_4000x3000_two_threads, "deflate.tif", true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TiffDecode, deflate_tiff_4000x3000_one_thread, "deflate.tif", false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TiffDecode, packbits_tiff_4000x3000_two_threads, "packbits.tif", true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TiffDecode, packbits_tiff_4000x3000_one_thread, "packbits.tif", false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TiffDecode, plain_tiff_4000x3000_two_threads, "plain.tif", true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TiffDecode, plain_tiff_4000x3000_one_thread, "plain.tif", false)
    ->Unit(benchmark::kMillisecond);

// Loads each file once, as the show's first picture, and prints what came of it, how
// long it took and the peak memory so far: for pictures made to hurt the loader.
int LoadOnce(const QStringList& paths) {
  QtPictureLoader loader(kScreen);
  for (const QString& path : paths) {
    QElapsedTimer timer;
    timer.start();
    std::string outcome = "shown";
    try {
      loader.LoadPicture(ToWindowsView(path.toStdString()));
    } catch (const Failure& failure) {
      outcome = "failure " + std::to_string(failure.Number());
    }
    std::printf("%s: %s, %lld ms, peak %.0f MiB\n", path.toLocal8Bit().constData(), outcome.c_str(),
                static_cast<long long>(timer.elapsed()), PeakRssMiB());
  }
  return 0;
}

}  // namespace
}  // namespace vistrama

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc == 3 && std::strcmp(argv[1], "--make-pictures") == 0) {
    return vistrama::MakePictures(QString::fromLocal8Bit(argv[2]));
  }
  if (argc >= 3 && std::strcmp(argv[1], "--load-once") == 0) {
    return vistrama::LoadOnce(QApplication::arguments().mid(2));
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
