#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QSize>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "platform/pictures/heif/bmff_boxes.h"
#include "platform/pictures/heif/heif_properties.h"

// A small writer of HEIF grid files, as phones write their photos: a grid item whose
// tiles are HEVC pictures coded on their own. libheif 1.15 writes no grids, so the tiles
// come from single-picture files that heif-enc writes, one a tile, and this writer lays
// them out. For the tests and the benchmarks' make_grid_heic; no test framework in here.
namespace vistrama::testing::heif_grid {

// `value` big-endian in `bytes` bytes; past eight, the leading bytes are zero.
inline QByteArray Big(std::uint64_t value, int bytes) {
  QByteArray out;
  for (int i = bytes - 1; i >= 0; --i) {
    out += static_cast<char>(i < 8 ? (value >> (8 * i)) & 0xFF : 0);
  }
  return out;
}

// A box whose size counts its header and body.
inline QByteArray Box(const char* type, const QByteArray& body) {
  return Big(8 + static_cast<std::uint64_t>(body.size()), 4) + QByteArray(type, 4) + body;
}

// A box that begins with a version and flags.
inline QByteArray FullBox(const char* type, int version, std::uint32_t flags,
                          const QByteArray& body) {
  return Box(type, Big(static_cast<std::uint64_t>(version), 1) + Big(flags, 3) + body);
}

inline QByteArray Ispe(QSize size) {
  return FullBox("ispe", 0, 0,
                 Big(static_cast<std::uint32_t>(size.width()), 4) +
                     Big(static_cast<std::uint32_t>(size.height()), 4));
}

inline QByteArray NclxBox(int primaries, int transfer, int matrix, bool fullRange) {
  return Box("colr", QByteArray("nclx") + Big(static_cast<std::uint64_t>(primaries), 2) +
                         Big(static_cast<std::uint64_t>(transfer), 2) +
                         Big(static_cast<std::uint64_t>(matrix), 2) + Big(fullRange ? 0x80 : 0, 1));
}

inline QByteArray RotationBox(int quarterTurnsAnticlockwise) {
  return Box("irot", Big(static_cast<std::uint64_t>(quarterTurnsAnticlockwise & 3), 1));
}

inline QByteArray MirrorBox(int axis) {
  return Box("imir", Big(static_cast<std::uint64_t>(axis & 1), 1));
}

// A clean aperture of `width` x `height` about the centre moved by the offsets given, in
// whole pixels.
inline QByteArray CleanApertureBox(int width, int height, int horizontalOffset,
                                   int verticalOffset) {
  const auto fraction = [](std::int64_t numerator) {
    return Big(static_cast<std::uint32_t>(numerator), 4) + Big(1, 4);
  };
  return Box("clap", fraction(width) + fraction(height) + fraction(horizontalOffset) +
                         fraction(verticalOffset));
}

// One coded picture taken from a single-picture file: its codec configuration box (whole),
// its colour boxes, the size it declares and its coded bytes.
struct CodedTile {
  QByteArray configuration;  // an hvcC box
  QByteArrayList colours;    // its colr boxes
  QSize size;
  QByteArray stream;
};

// The primary picture of a file heif-enc wrote; none when it is not one HEVC picture.
inline std::optional<CodedTile> TileOf(const QByteArray& file) {
  const std::optional<QByteArrayView> meta = TopLevelBox(file, "meta");
  if (!meta) return std::nullopt;
  const std::optional<HeifItems> items = ReadHeifItems(*meta);
  if (!items) return std::nullopt;
  const HeifItem* primary = items->Item(items->primary);
  if (primary == nullptr || primary->type != "hvc1") return std::nullopt;
  CodedTile tile;
  const auto whole = [](const ItemProperty& property) {
    return Big(8 + static_cast<std::uint64_t>(property.body.size()), 4) +
           QByteArray(property.type.data(), 4) + property.body.toByteArray();
  };
  const std::optional<ItemProperty> hvcC = items->Property(*primary, "hvcC");
  const std::optional<ItemProperty> ispe = items->Property(*primary, "ispe");
  if (!hvcC || !ispe) return std::nullopt;
  tile.configuration = whole(*hvcC);
  const std::optional<DeclaredSize> size = ReadSpatialExtents(ispe->body);
  if (!size) return std::nullopt;
  tile.size = QSize(static_cast<int>(size->width), static_cast<int>(size->height));
  for (const std::uint32_t place : primary->properties) {
    if (items->properties[place].type == "colr") {
      tile.colours.append(whole(items->properties[place]));
    }
  }
  const std::optional<QByteArray> stream =
      ItemBytes(*items, *primary, file, static_cast<std::uint64_t>(file.size()));
  if (!stream) return std::nullopt;
  tile.stream = QByteArray(stream->constData(), stream->size());
  return tile;
}

// An auxiliary picture of the grid (a depth map, a gain map): a coded picture declared at
// a size of its own, with its auxiliary type.
struct Auxiliary {
  CodedTile picture;
  QSize declared;
  QByteArray type = "urn:mpeg:hevc:2015:auxid:2";  // depth
};

// What the written file holds, and the ways a hostile file may lie.
struct GridFile {
  QSize picture;  // the grid's output size
  int rows = 1;
  int columns = 1;
  std::vector<CodedTile> tiles;  // row by row
  // The grid's references, as places in `tiles`; empty: each tile once, in order.
  std::vector<int> references;
  // Colour boxes of the grid item, and its transformative properties in their order.
  QByteArrayList gridProperties;
  // Whether each tile keeps the colour boxes of its file.
  bool tileColours = false;
  // The size the grid declares; empty: its output size.
  QSize declared;
  // Per tile place: a length its location gives instead of its stream's.
  std::map<int, std::uint64_t> claimedLengths;
  // Per tile place: a size it declares instead of its own.
  std::map<int, QSize> claimedSizes;
  std::optional<Auxiliary> auxiliary;
};

// The file: ftyp, then meta (the grid item 1, the tiles 2 on, the auxiliary last; the
// grid's data in the item data box), then the tiles' streams in one mdat.
inline QByteArray Written(const GridFile& grid) {
  const int tileCount = static_cast<int>(grid.tiles.size());
  const std::uint32_t gridId = 1;
  const auto tileId = [](int place) { return static_cast<std::uint32_t>(place + 2); };
  const std::uint32_t auxiliaryId = static_cast<std::uint32_t>(tileCount + 2);
  const bool wide = grid.picture.width() > 0xFFFF || grid.picture.height() > 0xFFFF;
  const QByteArray gridData = Big(0, 1) + Big(wide ? 1 : 0, 1) +
                              Big(static_cast<std::uint64_t>(grid.rows - 1), 1) +
                              Big(static_cast<std::uint64_t>(grid.columns - 1), 1) +
                              Big(static_cast<std::uint32_t>(grid.picture.width()), wide ? 4 : 2) +
                              Big(static_cast<std::uint32_t>(grid.picture.height()), wide ? 4 : 2);

  // Properties: each distinct box once.
  QByteArrayList properties;
  const auto place = [&properties](const QByteArray& box) {
    qsizetype at = properties.indexOf(box);
    if (at < 0) {
      properties.append(box);
      at = properties.size() - 1;
    }
    return static_cast<int>(at + 1);
  };
  std::vector<std::pair<std::uint32_t, std::vector<int>>> associations;
  {
    std::vector<int> gridPlaces{
        place(Ispe(grid.declared.isEmpty() ? grid.picture : grid.declared))};
    for (const QByteArray& box : grid.gridProperties) gridPlaces.push_back(place(box));
    associations.emplace_back(gridId, gridPlaces);
  }
  for (int i = 0; i < tileCount; ++i) {
    const CodedTile& tile = grid.tiles[static_cast<std::size_t>(i)];
    const auto claimed = grid.claimedSizes.find(i);
    std::vector<int> places{
        place(tile.configuration),
        place(Ispe(claimed == grid.claimedSizes.end() ? tile.size : claimed->second))};
    if (grid.tileColours) {
      for (const QByteArray& colour : tile.colours) places.push_back(place(colour));
    }
    associations.emplace_back(tileId(i), places);
  }
  if (grid.auxiliary) {
    associations.emplace_back(
        auxiliaryId, std::vector<int>{place(grid.auxiliary->picture.configuration),
                                      place(Ispe(grid.auxiliary->declared)),
                                      place(FullBox("auxC", 0, 0, grid.auxiliary->type + '\0'))});
  }
  QByteArray ipco;
  for (const QByteArray& box : properties) ipco += box;
  const bool widePlaces = properties.size() > 127;
  QByteArray ipma = Big(associations.size(), 4);
  for (const auto& [id, places] : associations) {
    ipma += Big(id, 2) + Big(places.size(), 1);
    for (const int p : places) {
      ipma += widePlaces ? Big(static_cast<std::uint64_t>(p) | 0x8000, 2)
                         : Big(static_cast<std::uint64_t>(p) | 0x80, 1);
    }
  }

  QByteArray infos;
  infos += FullBox("infe", 2, 0, Big(gridId, 2) + Big(0, 2) + "grid" + '\0');
  for (int i = 0; i < tileCount; ++i) {
    infos += FullBox("infe", 2, 1, Big(tileId(i), 2) + Big(0, 2) + "hvc1" + '\0');
  }
  if (grid.auxiliary) {
    infos += FullBox("infe", 2, 1, Big(auxiliaryId, 2) + Big(0, 2) + "hvc1" + '\0');
  }
  const int itemCount = tileCount + 1 + (grid.auxiliary ? 1 : 0);

  QByteArray dimg = Big(gridId, 2);
  std::vector<int> references = grid.references;
  if (references.empty()) {
    for (int i = 0; i < tileCount; ++i) references.push_back(i);
  }
  dimg += Big(references.size(), 2);
  for (const int reference : references) dimg += Big(tileId(reference), 2);
  QByteArray iref = Box("dimg", dimg);
  if (grid.auxiliary) iref += Box("auxl", Big(auxiliaryId, 2) + Big(1, 2) + Big(gridId, 2));

  // Locations: the streams one after the other in mdat, whose offset is known once the
  // meta box's size is, which the offsets do not change.
  std::vector<const QByteArray*> streams;
  for (const CodedTile& tile : grid.tiles) streams.push_back(&tile.stream);
  if (grid.auxiliary) streams.push_back(&grid.auxiliary->picture.stream);
  const auto meta = [&](std::uint64_t mdatData) {
    QByteArray iloc = Big(0x4440, 2) + Big(static_cast<std::uint64_t>(itemCount), 2);
    iloc += Big(gridId, 2) + Big(1, 2) + Big(0, 2) + Big(0, 4) + Big(1, 2) + Big(0, 4) +
            Big(static_cast<std::uint64_t>(gridData.size()), 4);
    std::uint64_t at = mdatData;
    for (std::size_t i = 0; i < streams.size(); ++i) {
      const std::uint32_t id = i < grid.tiles.size() ? tileId(static_cast<int>(i)) : auxiliaryId;
      const auto claimed = grid.claimedLengths.find(static_cast<int>(i));
      const std::uint64_t length = claimed == grid.claimedLengths.end()
                                       ? static_cast<std::uint64_t>(streams[i]->size())
                                       : claimed->second;
      iloc +=
          Big(id, 2) + Big(0, 2) + Big(0, 2) + Big(0, 4) + Big(1, 2) + Big(at, 4) + Big(length, 4);
      at += static_cast<std::uint64_t>(streams[i]->size());
    }
    return FullBox(
        "meta", 0, 0,
        FullBox("hdlr", 0, 0, Big(0, 4) + "pict" + Big(0, 12) + '\0') +
            FullBox("pitm", 0, 0, Big(gridId, 2)) +
            FullBox("iinf", 0, 0, Big(static_cast<std::uint64_t>(itemCount), 2) + infos) +
            FullBox("iref", 0, 0, iref) +
            Box("iprp", Box("ipco", ipco) + FullBox("ipma", 0, widePlaces ? 1 : 0, ipma)) +
            FullBox("iloc", 1, 0, iloc) + Box("idat", gridData));
  };
  const QByteArray ftyp = Box("ftyp", QByteArray("heic") + Big(0, 4) + "mif1heicmiaf");
  const qsizetype metaSize = meta(0).size();
  const std::uint64_t mdatData = static_cast<std::uint64_t>(ftyp.size() + metaSize + 8);
  QByteArray mdat;
  for (const QByteArray* stream : streams) mdat += *stream;
  return ftyp + meta(mdatData) + Box("mdat", mdat);
}

}  // namespace vistrama::testing::heif_grid
