#pragma once

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/pictures/heif/bmff_boxes.h"
#include "platform/pictures/heif/heif_properties.h"

namespace vistrama {

// What the show's own road through a HEIF or AVIF file needs to know of its primary
// picture, read from the header alone: a picture coded whole (with an alpha plane or
// not), or a grid of tiles coded alike, each decoded by the show's own HEVC or AV1
// decoder and converted a row at a time.

enum class HeifCodec { kHevc, kAv1 };

// One coded item: its bytes, the configuration units its codec is handed first, and the
// colour its nclx colour box gives, where it has one.
struct CodedItem {
  std::uint32_t id = 0;
  QByteArray bytes;
  QByteArray headers;
  std::optional<NclxColour> nclx;
};

struct HeifPicturePlan {
  HeifCodec codec = HeifCodec::kHevc;
  // How every coded item is laid out and how deep it is, as its configuration says.
  ChromaLayout layout = ChromaLayout::k420;
  int bits = 8;
  // The size each coded item declares, and the picture they make up: one item of that
  // size for a picture coded whole, else the tiles of a grid, row by row, the last
  // column and row cropped by the picture's size.
  bool grid = false;
  QSize tile;
  int rows = 1;
  int columns = 1;
  QSize picture;
  std::vector<CodedItem> tiles;
  // A picture coded whole may have an alpha plane of its own size.
  std::optional<CodedItem> alpha;
  ChromaLayout alphaLayout = ChromaLayout::kMonochrome;
  int alphaBits = 8;
  // What of the picture is shown (its rotation, mirroring and clean aperture, as libheif
  // applies them): the rectangle of the picture kept, and the EXIF orientation that puts
  // it upright.
  QRect kept;
  int orientation = 1;
};

// The plan for the primary picture of the file `whole`, whose meta box has `items`. None
// when the picture is not for this road (libheif's road takes it): another kind of item,
// a grid of grids or with transformed tiles, an alpha plane to a grid or with
// transformations unlike the picture's, units of another length than 4 bytes.
// Raises Invalid picture for what no reader could show and a hostile file may claim: a
// grid with another number of tiles than its rows and columns, tiles of different sizes,
// layouts, depths or codecs, tiles that do not cover the picture or leave a column or row
// out, an item whose bytes lie outside the file, or a picture whose rotation and crop
// give another size than libheif reports for it.
std::optional<HeifPicturePlan> PlanHeifPicture(const HeifItems& items, const QByteArray& whole);

// The bytes the row road holds besides the file and the picture it delivers, for
// `threads` threads: the codec's frame of a picture coded whole, or two rows of a grid's
// tiles and a tile's frame for each thread; the converted row.
std::int64_t RowRoadBytes(const HeifPicturePlan& plan, int threads);

// Raises Invalid picture when an auxiliary picture of the primary one (a depth map, a gain
// map, an alpha plane) declares itself larger on either side than the primary picture.
void RequireAuxiliariesNoLarger(const HeifItems& items);

}  // namespace vistrama
