#include "platform/pictures/heif/heif_picture_plan.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "platform/pictures/heif/heif_limits.h"
#include "runtime/failure.h"

namespace vistrama {
namespace {

[[noreturn]] void RaiseInvalid() {
  Raise(FailureNumber::InvalidPicture);
}

bool IsTransformation(std::string_view type) {
  return type == "irot" || type == "imir" || type == "clap";
}

// The transformative properties of an item, in the order associated.
std::vector<ItemProperty> TransformationsOf(const HeifItems& items, const HeifItem& item) {
  std::vector<ItemProperty> found;
  for (const std::uint32_t place : item.properties) {
    if (IsTransformation(items.properties[place].type)) found.push_back(items.properties[place]);
  }
  return found;
}

bool SameProperties(const std::vector<ItemProperty>& a, const std::vector<ItemProperty>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const ItemProperty& x, const ItemProperty& y) {
                      return x.type == y.type && x.body == y.body;
                    });
}

std::optional<HeifCodec> CodecOf(std::string_view type) {
  if (type == "hvc1") return HeifCodec::kHevc;
  if (type == "av01") return HeifCodec::kAv1;
  return std::nullopt;
}

std::optional<QSize> DeclaredSizeOf(const HeifItems& items, const HeifItem& item) {
  const std::optional<ItemProperty> ispe = items.Property(item, "ispe");
  if (!ispe) return std::nullopt;
  const std::optional<DeclaredSize> size = ReadSpatialExtents(ispe->body);
  if (!size || size->width == 0 || size->height == 0 || size->width > kMostPictureSide ||
      size->height > kMostPictureSide ||
      std::int64_t{size->width} * size->height > kMostPicturePixels) {
    return std::nullopt;
  }
  return QSize(static_cast<int>(size->width), static_cast<int>(size->height));
}

// A coded item's configuration as the road needs it.
struct Configured {
  CodedItem item;
  ChromaLayout layout = ChromaLayout::k420;
  int bits = 8;
};

// What libheif would meet as damage raises; what it reads but the road does not, none.
std::optional<Configured> ConfiguredItem(const HeifItems& items, const HeifItem& item,
                                         HeifCodec codec, const QByteArray& whole) {
  Configured configured;
  configured.item.id = item.id;
  if (codec == HeifCodec::kHevc) {
    const std::optional<ItemProperty> box = items.Property(item, "hvcC");
    if (!box) RaiseInvalid();
    std::optional<HevcConfig> config = ReadHevcConfig(box->body);
    if (!config) RaiseInvalid();
    if (config->lengthBytes != 4 || config->lumaBits != config->chromaBits) return std::nullopt;
    configured.layout = config->layout;
    configured.bits = config->lumaBits;
    configured.item.headers = std::move(config->headers);
  } else {
    const std::optional<ItemProperty> box = items.Property(item, "av1C");
    if (!box) RaiseInvalid();
    std::optional<Av1Config> config = ReadAv1Config(box->body);
    if (!config) RaiseInvalid();
    configured.layout = config->layout;
    configured.bits = config->bits;
    configured.item.headers = std::move(config->headers);
  }
  std::optional<QByteArray> bytes =
      ItemBytes(items, item, whole, static_cast<std::uint64_t>(whole.size()));
  if (!bytes) RaiseInvalid();
  configured.item.bytes = std::move(*bytes);
  // As libheif: the last nclx colour box counts.
  for (const std::uint32_t place : item.properties) {
    if (items.properties[place].type != "colr") continue;
    if (const std::optional<NclxColour> nclx = ReadNclx(items.properties[place].body)) {
      configured.item.nclx = nclx;
    }
  }
  return configured;
}

// The alpha planes that refer to `item`.
std::vector<std::uint32_t> AlphaPlanesOf(const HeifItems& items, std::uint32_t item) {
  std::vector<std::uint32_t> alpha;
  for (const std::uint32_t id : items.ReferringTo(item, "auxl")) {
    const HeifItem* auxiliary = items.Item(id);
    if (auxiliary == nullptr) continue;
    const std::optional<ItemProperty> type = items.Property(*auxiliary, "auxC");
    if (!type) continue;
    const std::optional<QByteArrayView> name = ReadAuxiliaryType(type->body);
    if (name && IsAlphaType(*name)) alpha.push_back(id);
  }
  return alpha;
}

// Where a pixel of the picture as transformed so far lies in the picture as coded:
// coded = m * shown + t.
struct Placement {
  std::array<int, 4> m{1, 0, 0, 1};  // row by row
  int tx = 0;
  int ty = 0;
  int width = 0;
  int height = 0;

  // The shown picture becomes `a` * new + `b` of itself, `width` x `height`.
  void Then(std::array<int, 4> a, int bx, int by, int newWidth, int newHeight) {
    const std::array<int, 4> was = m;
    m = {was[0] * a[0] + was[1] * a[2], was[0] * a[1] + was[1] * a[3],
         was[2] * a[0] + was[3] * a[2], was[2] * a[1] + was[3] * a[3]};
    const int x = was[0] * bx + was[1] * by + tx;
    const int y = was[2] * bx + was[3] * by + ty;
    tx = x;
    ty = y;
    width = newWidth;
    height = newHeight;
  }
};

// The linear part of the map from the upright picture to the stored one for each EXIF
// orientation, as orientation.h puts a picture upright: mirrored (left and right
// swapped) and flipped (top and bottom) first, then turned a quarter clockwise.
int OrientationOf(const std::array<int, 4>& m) {
  for (int orientation = 1; orientation <= 8; ++orientation) {
    static constexpr std::array<std::array<int, 3>, 9> kSteps{{
        {0, 0, 0},
        {0, 0, 0},
        {1, 0, 0},
        {1, 1, 0},
        {0, 1, 0},
        {0, 1, 1},
        {0, 0, 1},
        {1, 0, 1},
        {1, 1, 1},
    }};
    const auto [mirror, flip, turn] = kSteps[static_cast<std::size_t>(orientation)];
    // Stored to upright: mirror and flip, then (x, y) -> (-y, x) for a clockwise turn.
    std::array<int, 4> forward{mirror ? -1 : 1, 0, 0, flip ? -1 : 1};
    if (turn) forward = {-forward[2], -forward[3], forward[0], forward[1]};
    // Its inverse, which for these is its transpose.
    const std::array<int, 4> inverse{forward[0], forward[2], forward[1], forward[3]};
    if (inverse == m) return orientation;
  }
  return 1;
}

// Applies the transformative properties as libheif does, in their order, to a picture
// of `size`; also reckons the size libheif reports for the picture, which must be the
// size it shows.
void PlaceShown(const std::vector<ItemProperty>& transformations, QSize size,
                HeifPicturePlan& plan) {
  Placement placement;
  placement.width = size.width();
  placement.height = size.height();
  QSize reported = size;
  for (const ItemProperty& property : transformations) {
    const int w = placement.width;
    const int h = placement.height;
    if (property.type == "irot") {
      const std::optional<int> turns = ReadRotation(property.body);
      if (!turns) RaiseInvalid();
      if (*turns == 1) placement.Then({0, -1, 1, 0}, w - 1, 0, h, w);
      if (*turns == 2) placement.Then({-1, 0, 0, -1}, w - 1, h - 1, w, h);
      if (*turns == 3) placement.Then({0, 1, -1, 0}, 0, h - 1, h, w);
      if (*turns % 2 == 1) reported.transpose();
    } else if (property.type == "imir") {
      const std::optional<bool> leftRight = ReadMirrorsLeftRight(property.body);
      if (!leftRight) RaiseInvalid();
      if (*leftRight) {
        placement.Then({-1, 0, 0, 1}, w - 1, 0, w, h);
      } else {
        placement.Then({1, 0, 0, -1}, 0, h - 1, w, h);
      }
    } else {
      const std::optional<CleanAperture> aperture = ReadCleanAperture(property.body);
      if (!aperture) RaiseInvalid();
      const std::optional<KeptRectangle> kept = CleanApertureKeeps(*aperture, w, h);
      const std::optional<DeclaredSize> clapSize = CleanApertureSize(*aperture);
      if (!kept || !clapSize) RaiseInvalid();
      placement.Then({1, 0, 0, 1}, kept->left, kept->top, kept->right - kept->left + 1,
                     kept->bottom - kept->top + 1);
      reported = QSize(static_cast<int>(clapSize->width), static_cast<int>(clapSize->height));
    }
  }
  if (reported != QSize(placement.width, placement.height)) RaiseInvalid();
  // The corners of the shown picture in the stored one.
  const int x0 = placement.tx;
  const int y0 = placement.ty;
  const int x1 = placement.m[0] * (placement.width - 1) + placement.m[1] * (placement.height - 1) +
                 placement.tx;
  const int y1 = placement.m[2] * (placement.width - 1) + placement.m[3] * (placement.height - 1) +
                 placement.ty;
  plan.kept =
      QRect(QPoint(std::min(x0, x1), std::min(y0, y1)), QPoint(std::max(x0, x1), std::max(y0, y1)));
  plan.orientation = OrientationOf(placement.m);
}

std::optional<HeifPicturePlan> PlanWhole(const HeifItems& items, const HeifItem& primary,
                                         HeifCodec codec, const QByteArray& whole) {
  const std::optional<QSize> size = DeclaredSizeOf(items, primary);
  if (!size) RaiseInvalid();
  std::optional<Configured> configured = ConfiguredItem(items, primary, codec, whole);
  if (!configured) return std::nullopt;
  HeifPicturePlan plan;
  plan.codec = codec;
  plan.layout = configured->layout;
  plan.bits = configured->bits;
  plan.tile = *size;
  plan.picture = *size;
  plan.tiles.push_back(std::move(configured->item));
  const std::vector<ItemProperty> transformations = TransformationsOf(items, primary);
  const std::vector<std::uint32_t> alpha = AlphaPlanesOf(items, primary.id);
  if (alpha.size() > 1) return std::nullopt;
  if (alpha.size() == 1) {
    const HeifItem* plane = items.Item(alpha.front());
    if (plane->type != primary.type || DeclaredSizeOf(items, *plane) != size ||
        !SameProperties(TransformationsOf(items, *plane), transformations) ||
        !AlphaPlanesOf(items, plane->id).empty()) {
      return std::nullopt;
    }
    std::optional<Configured> alphaItem = ConfiguredItem(items, *plane, codec, whole);
    if (!alphaItem) return std::nullopt;
    plan.alpha = std::move(alphaItem->item);
    plan.alphaLayout = alphaItem->layout;
    plan.alphaBits = alphaItem->bits;
  }
  PlaceShown(transformations, *size, plan);
  return plan;
}

std::optional<HeifPicturePlan> PlanGrid(const HeifItems& items, const HeifItem& primary,
                                        const QByteArray& whole) {
  const std::optional<QByteArray> data = ItemBytes(items, primary, whole, 64);
  if (!data) RaiseInvalid();
  const std::optional<ImageGrid> grid = ReadImageGrid(*data);
  const std::optional<QSize> size = DeclaredSizeOf(items, primary);
  if (!grid || !size) RaiseInvalid();
  // libheif shows the grid at the size its data gives and reports the size it declares.
  if (static_cast<std::uint32_t>(size->width()) != grid->width ||
      static_cast<std::uint32_t>(size->height()) != grid->height) {
    RaiseInvalid();
  }
  const std::vector<std::uint32_t> references = items.ReferencedFrom(primary.id, "dimg");
  if (references.size() != static_cast<std::size_t>(grid->rows * grid->columns)) RaiseInvalid();
  HeifPicturePlan plan;
  plan.grid = true;
  plan.rows = grid->rows;
  plan.columns = grid->columns;
  plan.picture = *size;
  std::optional<HeifCodec> codec;
  bool fallBack = false;
  for (const std::uint32_t id : references) {
    const HeifItem* tile = items.Item(id);
    if (tile == nullptr) RaiseInvalid();
    if (tile->type == "grid") return std::nullopt;
    const std::optional<HeifCodec> tileCodec = CodecOf(tile->type);
    if (!tileCodec || (codec && tileCodec != codec)) RaiseInvalid();
    const std::optional<QSize> tileSize = DeclaredSizeOf(items, *tile);
    if (!tileSize || (codec && tileSize != plan.tile)) RaiseInvalid();
    const bool first = !codec;
    codec = tileCodec;
    plan.tile = *tileSize;
    std::optional<Configured> configured = ConfiguredItem(items, *tile, *tileCodec, whole);
    if (!configured) {
      fallBack = true;
      continue;
    }
    if (!first && !fallBack &&
        (configured->layout != plan.layout || configured->bits != plan.bits)) {
      RaiseInvalid();
    }
    plan.layout = configured->layout;
    plan.bits = configured->bits;
    if (!TransformationsOf(items, *tile).empty() || !AlphaPlanesOf(items, id).empty()) {
      fallBack = true;
    }
    plan.tiles.push_back(std::move(configured->item));
  }
  // The tiles cover the picture, and each column and row of them shows in it.
  const std::int64_t tileWidth = plan.tile.width();
  const std::int64_t tileHeight = plan.tile.height();
  if ((plan.columns - 1) * tileWidth >= plan.picture.width() ||
      plan.columns * tileWidth < plan.picture.width() ||
      (plan.rows - 1) * tileHeight >= plan.picture.height() ||
      plan.rows * tileHeight < plan.picture.height()) {
    RaiseInvalid();
  }
  if (fallBack || !AlphaPlanesOf(items, primary.id).empty()) {
    return std::nullopt;
  }
  plan.codec = *codec;
  PlaceShown(TransformationsOf(items, primary), plan.picture, plan);
  return plan;
}

// Bytes a sample, and the samples of a pixel over all planes in fourths.
std::int64_t SampleBytes(int bits) {
  return bits > 8 ? 2 : 1;
}

std::int64_t QuarterSamples(ChromaLayout layout) {
  switch (layout) {
    case ChromaLayout::kMonochrome:
      return 4;
    case ChromaLayout::k420:
      return 6;
    case ChromaLayout::k422:
      return 8;
    case ChromaLayout::k444:
      break;
  }
  return 12;
}

// What a codec holds for a frame of `width` x `height`: its planes, and libde265's or
// dav1d's data about its blocks.
std::int64_t FrameBytes(HeifCodec codec, std::int64_t width, std::int64_t height,
                        ChromaLayout layout, int bits) {
  const std::int64_t pixels = width * height;
  return pixels * QuarterSamples(layout) * SampleBytes(bits) / 4 +
         pixels * (codec == HeifCodec::kHevc ? kHevcBlockBytesPerPixel : kAv1BlockBytesPerPixel);
}

}  // namespace

std::optional<HeifPicturePlan> PlanHeifPicture(const HeifItems& items, const QByteArray& whole) {
  const HeifItem* primary = items.Item(items.primary);
  if (primary == nullptr) RaiseInvalid();
  if (primary->type == "grid") return PlanGrid(items, *primary, whole);
  const std::optional<HeifCodec> codec = CodecOf(primary->type);
  if (!codec) return std::nullopt;
  return PlanWhole(items, *primary, *codec, whole);
}

std::int64_t RowRoadBytes(const HeifPicturePlan& plan, int threads) {
  const std::int64_t row = std::int64_t{plan.picture.width()} * (4 + kScalerBytesPerSourcePixel);
  if (!plan.grid) {
    std::int64_t bytes =
        FrameBytes(plan.codec, plan.tile.width(), plan.tile.height(), plan.layout, plan.bits);
    // The codec's own copy of the stream.
    bytes += plan.tiles.front().bytes.size();
    if (plan.alpha) {
      bytes += FrameBytes(plan.codec, plan.tile.width(), plan.tile.height(), plan.alphaLayout,
                          plan.alphaBits) +
               plan.alpha->bytes.size();
    }
    return bytes + row;
  }
  const std::int64_t tilePlanes = std::int64_t{plan.tile.width()} * plan.tile.height() *
                                  QuarterSamples(plan.layout) * SampleBytes(plan.bits) / 4;
  std::int64_t largestTile = 0;
  for (const CodedItem& tile : plan.tiles) {
    largestTile = std::max<std::int64_t>(largestTile, tile.bytes.size());
  }
  const std::int64_t frames =
      threads * (kTileFramesHeld * FrameBytes(plan.codec, plan.tile.width(), plan.tile.height(),
                                              plan.layout, plan.bits) +
                 largestTile);
  return kTileRowsHeld * plan.columns * tilePlanes + frames + row;
}

void RequireAuxiliariesNoLarger(const HeifItems& items) {
  const HeifItem* primary = items.Item(items.primary);
  if (primary == nullptr) return;
  const std::optional<QSize> size = DeclaredSizeOf(items, *primary);
  if (!size) return;
  for (const std::uint32_t id : items.ReferringTo(primary->id, "auxl")) {
    const HeifItem* auxiliary = items.Item(id);
    if (auxiliary == nullptr) continue;
    const std::optional<ItemProperty> ispe = items.Property(*auxiliary, "ispe");
    if (!ispe) continue;
    const std::optional<DeclaredSize> declared = ReadSpatialExtents(ispe->body);
    if (!declared) RaiseInvalid();
    if (declared->width > static_cast<std::uint32_t>(size->width()) ||
        declared->height > static_cast<std::uint32_t>(size->height())) {
      RaiseInvalid();
    }
  }
}

}  // namespace vistrama
