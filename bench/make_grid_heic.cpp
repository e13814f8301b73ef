// Makes grid HEICs as phones write their photos, for the HEIF benchmarks: the picture cut
// into 512 x 512 tiles, each coded by heif-enc on its own (two at a time), laid out as a
// grid whose size crops the last column and row.
//   make_grid_heic IN.png OUT.heic [QUALITY [PRESET]]   x265's preset, default fast
//   make_grid_heic --photo WIDTH HEIGHT OUT.png   a photo-like picture to start from
//   make_grid_heic --quarters WIDTH HEIGHT OUT.png   red, green, blue and yellow quarters
// The photo is smooth colour waves under fine grain, so that it codes about as a photo
// does; it is made here because ImageMagick's policy refuses pictures past 128 megapixels.
#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "integration/pictures/heif/heif_grid_writer.h"

namespace {

constexpr int kTile = 512;

QImage Photo(int width, int height) {
  QImage photo(width, height, QImage::Format_RGB32);
  std::mt19937 random(2024);
  std::uniform_int_distribution<int> grain(-10, 10);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(photo.scanLine(y));
    const double v = static_cast<double>(y) / height;
    for (int x = 0; x < width; ++x) {
      const double u = static_cast<double>(x) / width;
      const auto channel = [&](double phase, double scale) {
        const double wave = 0.5 + 0.25 * std::sin(scale * u * 6.3 + phase) +
                            0.25 * std::cos(scale * v * 5.1 + phase * 2 + u * 3);
        return std::clamp(static_cast<int>(wave * 255) + grain(random), 0, 255);
      };
      row[x] = qRgb(channel(0.0, 3.0), channel(1.7, 4.0), channel(3.1, 2.5));
    }
  }
  return photo;
}

// Each quarter in one colour, so that a test sees on the screen where each part landed.
QImage Quarters(int width, int height) {
  QImage quarters(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(quarters.scanLine(y));
    const bool lower = y >= height / 2;
    for (int x = 0; x < width; ++x) {
      const bool right = x >= width / 2;
      row[x] = lower ? (right ? qRgb(255, 255, 0) : qRgb(0, 0, 255))
                     : (right ? qRgb(0, 255, 0) : qRgb(255, 0, 0));
    }
  }
  return quarters;
}

bool Encode(const QImage& picture, const QString& out, const QString& quality,
            const QString& preset) {
  QTemporaryDir folder;
  if (!folder.isValid()) return false;
  const int columns = (picture.width() + kTile - 1) / kTile;
  const int rows = (picture.height() + kTile - 1) / kTile;
  // Tiles of the same pixels are coded once: a picture of flat colours has a few hundred
  // tiles but a handful of different ones.
  std::vector<QString> tiles;
  std::vector<std::size_t> tileOf;
  QHash<QByteArray, std::size_t> seen;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      // Past the picture the tile is black: the grid's size crops it.
      const QImage tile = picture.copy(column * kTile, row * kTile, kTile, kTile);
      const QByteArray pixels(reinterpret_cast<const char*>(tile.constBits()),
                              static_cast<qsizetype>(tile.sizeInBytes()));
      const auto found = seen.constFind(pixels);
      if (found != seen.constEnd()) {
        tileOf.push_back(*found);
        continue;
      }
      const QString name = folder.filePath(QString("t%1_%2.png").arg(row).arg(column));
      if (!tile.save(name, "PNG", 1)) return false;
      seen.insert(pixels, tiles.size());
      tileOf.push_back(tiles.size());
      tiles.push_back(name);
    }
  }
  // Two encoders at a time, one a core.
  std::vector<QByteArray> coded(tiles.size());
  std::size_t next = 0;
  std::vector<std::pair<std::unique_ptr<QProcess>, std::size_t>> running;
  while (next < tiles.size() || !running.empty()) {
    while (next < tiles.size() && running.size() < 2) {
      auto process = std::make_unique<QProcess>();
      const QString heic = tiles[next] + ".heic";
      process->start("heif-enc",
                     {"-q", quality, "-p", "preset=" + preset, tiles[next], "-o", heic});
      running.emplace_back(std::move(process), next++);
    }
    running.front().first->waitForFinished(-1);
    const std::size_t done = running.front().second;
    if (running.front().first->exitCode() != 0) {
      std::fprintf(stderr, "heif-enc failed on tile %zu\n", done);
      return false;
    }
    QFile file(tiles[done] + ".heic");
    if (!file.open(QIODevice::ReadOnly)) return false;
    coded[done] = file.readAll();
    running.erase(running.begin());
    std::fprintf(stderr, "\rtiles %zu of %zu", done + 1, tiles.size());
  }
  std::fprintf(stderr, "\n");
  namespace grid = vistrama::testing::heif_grid;
  grid::GridFile file;
  file.picture = picture.size();
  file.rows = rows;
  file.columns = columns;
  for (const std::size_t coding : tileOf) {
    const std::optional<grid::CodedTile> tile = grid::TileOf(coded[coding]);
    if (!tile) {
      std::fprintf(stderr, "a tile is no single HEVC picture\n");
      return false;
    }
    file.tiles.push_back(*tile);
  }
  // As phones do: the colour on the grid, none on the tiles (their streams say it).
  if (!file.tiles.empty() && !file.tiles.front().colours.isEmpty()) {
    file.gridProperties.append(file.tiles.front().colours.front());
  }
  QFile written(out);
  return written.open(QIODevice::WriteOnly) && written.write(grid::Written(file)) > 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const QStringList arguments = application.arguments();
  QImageReader::setAllocationLimit(0);
  if (arguments.size() == 5 && (arguments[1] == "--photo" || arguments[1] == "--quarters")) {
    const int width = arguments[2].toInt();
    const int height = arguments[3].toInt();
    const QImage made = arguments[1] == "--photo" ? Photo(width, height) : Quarters(width, height);
    return made.save(arguments[4], "PNG", 1) ? 0 : 1;
  }
  if (arguments.size() < 3) {
    std::fprintf(stderr,
                 "usage: make_grid_heic IN.png OUT.heic [QUALITY [PRESET]]\n"
                 "       make_grid_heic --photo WIDTH HEIGHT OUT.png\n"
                 "       make_grid_heic --quarters WIDTH HEIGHT OUT.png\n");
    return 2;
  }
  QImageReader reader(arguments[1]);
  const QImage picture = reader.read().convertToFormat(QImage::Format_RGB32);
  if (picture.isNull()) {
    std::fprintf(stderr, "cannot read %s\n", qPrintable(arguments[1]));
    return 1;
  }
  return Encode(picture, arguments[2], arguments.size() > 3 ? arguments[3] : "90",
                arguments.size() > 4 ? arguments[4] : "fast")
             ? 0
             : 1;
}
