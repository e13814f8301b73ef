#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "integration/pictures/decoder_probe.h"
#include "integration/pictures/heif/heif_files.h"
#include "integration/pictures/heif/heif_grid_writer.h"
#include "platform/pictures/heif/heif_decoder.h"
#include "platform/pictures/orientation.h"
#include "platform/pictures/row_scaler.h"

namespace vistrama {
namespace {

namespace grid = testing::heif_grid;

// Tiles of `picture`, each coded by heif-enc on its own; past the picture a tile is black.
std::vector<grid::CodedTile> CodedTiles(const QImage& picture, QSize tile, int rows, int columns,
                                        const QStringList& options = {}) {
  std::vector<grid::CodedTile> tiles;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const QImage part =
          picture.copy(column * tile.width(), row * tile.height(), tile.width(), tile.height());
      const std::optional<grid::CodedTile> coded =
          grid::TileOf(testing::Heic(part, QStringList{"-p", "preset=ultrafast"} + options));
      EXPECT_TRUE(coded.has_value()) << "heif-enc wrote no single picture";
      if (coded) tiles.push_back(*coded);
    }
  }
  return tiles;
}

// A grid of 3 x 2 tiles of 64 x 64 whose picture, 170 x 100, crops the last column and row.
const QSize kTile(64, 64);
const QSize kPicture(170, 100);

grid::GridFile BaseGrid(const QStringList& options = {}) {
  grid::GridFile file;
  file.picture = kPicture;
  file.rows = 2;
  file.columns = 3;
  file.tiles = CodedTiles(testing::Gradient(kPicture), kTile, 2, 3, options);
  return file;
}

struct GridCase {
  const char* name;
  grid::GridFile (*file)();
};

void PrintTo(const GridCase& row, std::ostream* out) {
  *out << row.name;
}

class HeifGridTest : public ::testing::TestWithParam<GridCase> {};

QImage Shown(const DecodedPicture& decoded) {
  return Upright(decoded.pixels, TransformationOf(decoded.orientation));
}

// The row road decodes a grid a row of tiles at a time and converts each tile as libheif
// converts it: at full size and upright, its pixels are libheif's own decode of the same
// file (libheif reads grids), bit for bit, on one thread or two; drawn smaller, they are
// what the row scaler makes of libheif's rows.
TEST_P(HeifGridTest, ShowsWhatLibheifShows) {
  const QByteArray file = grid::Written(GetParam().file());
  const QImage expected = testing::ByLibheifRgba(file);
  ASSERT_FALSE(expected.isNull());
  for (const int threads : {1, 2}) {
    SCOPED_TRACE(threads);
    const auto decoded = testing::DecodedFrom(DecodeHeif, file, {1000, 1000}, {.threads = threads});
    ASSERT_TRUE(decoded.has_value());
    EXPECT_TRUE(decoded->report.heifRows);
    EXPECT_EQ(decoded->report.threads, threads);
    EXPECT_EQ(decoded->report.ownHeifFrames, 6);
    const QImage shown = Shown(*decoded);
    ASSERT_EQ(shown.size(), expected.size());
    int differing = 0;
    for (int y = 0; y < expected.height(); ++y) {
      for (int x = 0; x < expected.width(); ++x) {
        differing += (shown.pixel(x, y) & 0xFFFFFF) != (expected.pixel(x, y) & 0xFFFFFF) ? 1 : 0;
      }
    }
    EXPECT_EQ(differing, 0) << "pixels unlike libheif's";
  }
  const auto small = testing::DecodedFrom(DecodeHeif, file, {50, 40});
  ASSERT_TRUE(small.has_value());
  if (small->orientation == 1) {
    QImage scaled(small->pixels.size(), QImage::Format_RGB32);
    RowScaler scaler(expected.size(), scaled);
    for (int y = 0; y < expected.height(); ++y) scaler.AddRow(expected.constScanLine(y));
    EXPECT_TRUE(scaled == small->pixels) << "scaled unlike libheif's rows scaled";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Grids, HeifGridTest,
    ::testing::Values(
        // As phones write them: no colour box on the tiles, whose streams say it.
        GridCase{"grid_420", [] { return BaseGrid(); }},
        // libheif converts each tile with its own colour box, not the grid's.
        GridCase{"grid_444_limited_bt709_on_each_tile",
                 [] {
                   grid::GridFile file = BaseGrid({"-p", "chroma=444", "--full_range_flag", "0",
                                                   "--matrix_coefficients", "1"});
                   file.tileColours = true;
                   file.gridProperties.append(grid::NclxBox(1, 13, 6, true));
                   return file;
                 }},
        GridCase{"grid_10_bit",
                 [] {
                   grid::GridFile file;
                   file.picture = kPicture;
                   file.rows = 2;
                   file.columns = 3;
                   file.tiles =
                       CodedTiles(testing::Gradient(kPicture, QImage::Format_RGBX64), kTile, 2, 3);
                   return file;
                 }},
        // Wider tiles than high (heif-enc writes most sizes that are no multiples of 64 as
        // a grid of their own).
        GridCase{"grid_of_wide_tiles",
                 [] {
                   grid::GridFile file;
                   file.picture = QSize(250, 70);
                   file.rows = 2;
                   file.columns = 3;
                   file.tiles = CodedTiles(testing::Gradient(file.picture), {96, 64}, 2, 3);
                   return file;
                 }},
        GridCase{"grid_cropped_turned_and_mirrored",
                 [] {
                   grid::GridFile file = BaseGrid();
                   file.gridProperties = {grid::CleanApertureBox(120, 81, -7, 3),
                                          grid::RotationBox(1), grid::MirrorBox(1)};
                   return file;
                 }},
        // A depth map, smaller than the picture, is left alone.
        GridCase{"grid_with_a_depth_map",
                 [] {
                   grid::GridFile file = BaseGrid();
                   file.auxiliary = grid::Auxiliary{file.tiles.front(), kTile};
                   return file;
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// Grids no reader could show as they claim, and grids that claim more than they hold:
// refused as Invalid picture, without going past the limits.
struct HostileCase {
  const char* name;
  QByteArray (*file)();
};

void PrintTo(const HostileCase& row, std::ostream* out) {
  *out << row.name;
}

class HeifHostileGridTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HeifHostileGridTest, RefusedWithinMemory) {
  const QByteArray file = GetParam().file();
  ASSERT_FALSE(file.isEmpty());
  testing::ExpectInvalidPicture(DecodeHeif, file);
  const testing::ChildDecode outcome = testing::DecodedInChild(DecodeHeif, file, {1920, 1440});
  std::printf("%s: failure %d, peak %lld MB, %.3f s\n", GetParam().name, outcome.failure,
              static_cast<long long>(outcome.peakKb / 1024), outcome.seconds);
  EXPECT_EQ(outcome.failure, testing::NumberOf(FailureNumber::InvalidPicture));
  EXPECT_LT(outcome.peakKb, testing::kMostPeakKb);
}

// One base grid for every row, its tiles coded once.
const grid::GridFile& Base() {
  static const grid::GridFile file = BaseGrid();
  return file;
}

template <typename Change>
QByteArray Changed(Change change) {
  grid::GridFile file = Base();
  change(file);
  return grid::Written(file);
}

INSTANTIATE_TEST_SUITE_P(
    Grids, HeifHostileGridTest,
    ::testing::Values(
        HostileCase{"tiles_of_two_sizes",
                    [] {
                      return Changed([](grid::GridFile& file) { file.claimedSizes[4] = {64, 32}; });
                    }},
        HostileCase{
            "tiles_of_two_layouts",
            [] {
              return Changed([](grid::GridFile& file) {
                file.tiles[3] =
                    CodedTiles(testing::Gradient(kTile), kTile, 1, 1, {"-p", "chroma=444"}).front();
              });
            }},
        HostileCase{"tiles_of_two_depths",
                    [] {
                      return Changed([](grid::GridFile& file) {
                        file.tiles[2] =
                            CodedTiles(testing::Gradient(kTile, QImage::Format_RGBX64), kTile, 1, 1)
                                .front();
                      });
                    }},
        HostileCase{"more_tiles_than_it_holds",
                    [] { return Changed([](grid::GridFile& file) { file.rows = 3; }); }},
        HostileCase{"more_tiles_than_its_references",
                    [] {
                      return Changed([](grid::GridFile& file) {
                        file.references = {0, 1, 2, 3, 4};
                      });
                    }},
        HostileCase{"a_reference_to_no_item",
                    [] {
                      return Changed(
                          [](grid::GridFile& file) { file.references = {0, 1, 2, 3, 4, 40}; });
                    }},
        HostileCase{"a_tile_longer_than_the_file",
                    [] {
                      return Changed(
                          [](grid::GridFile& file) { file.claimedLengths[5] = 1U << 30; });
                    }},
        HostileCase{"a_tile_just_past_the_end",
                    [] {
                      return Changed([](grid::GridFile& file) {
                        file.claimedLengths[5] =
                            static_cast<std::uint64_t>(file.tiles[5].stream.size()) + 1;
                      });
                    }},
        HostileCase{"tiles_short_of_the_picture",
                    [] {
                      return Changed([](grid::GridFile& file) { file.picture = {200, 100}; });
                    }},
        HostileCase{"a_column_of_tiles_outside_the_picture",
                    [] {
                      return Changed([](grid::GridFile& file) { file.picture = {120, 100}; });
                    }},
        HostileCase{"declaring_another_size_than_its_data",
                    [] {
                      return Changed([](grid::GridFile& file) { file.declared = {170, 128}; });
                    }},
        // Tiles that declare more than they code: the frames do not match.
        HostileCase{"tiles_declaring_more_than_coded",
                    [] {
                      return Changed([](grid::GridFile& file) {
                        for (int i = 0; i < 6; ++i) file.claimedSizes[i] = {72, 72};
                        file.picture = {200, 120};
                      });
                    }},
        HostileCase{"a_damaged_tile",
                    [] {
                      return Changed(
                          [](grid::GridFile& file) { file.tiles[4].stream.fill('\x5A'); });
                    }},
        HostileCase{"claiming_60000_square",
                    [] {
                      return Changed([](grid::GridFile& file) {
                        for (int i = 0; i < 6; ++i) file.claimedSizes[i] = {20000, 30000};
                        file.picture = {60000, 60000};
                      });
                    }},
        HostileCase{"a_depth_map_larger_than_the_picture",
                    [] {
                      return Changed([](grid::GridFile& file) {
                        file.auxiliary = grid::Auxiliary{file.tiles.front(), {4000, 4000}};
                      });
                    }},
        HostileCase{"a_gain_map_wider_than_the_picture",
                    [] {
                      return Changed([](grid::GridFile& file) {
                        file.auxiliary = grid::Auxiliary{file.tiles.front(),
                                                         {171, 50},
                                                         "urn:com:apple:photo:2020:aux:hdrgainmap"};
                      });
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vistrama
