#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/pictures/heif/bmff_boxes.h"

namespace vistrama {

// The bodies of the item properties and item data that the show's own roads through a
// HEIF file read (bmff_boxes.h finds them), each as libheif 1.15 reads it.

// An image spatial extents box (ispe): the size an item declares.
std::optional<DeclaredSize> ReadSpatialExtents(QByteArrayView body);

// A colour box (colr) of type nclx: the ITU-T H.273 code points as the box gives them. None
// for a colour box of another type (an ICC profile) or one cut short.
struct NclxColour {
  int primaries = 2;
  int transfer = 2;
  int matrix = 2;
  bool fullRange = true;
  bool operator==(const NclxColour&) const = default;
};
std::optional<NclxColour> ReadNclx(QByteArrayView body);

// A rotation box (irot): quarter turns anticlockwise, 0 to 3.
std::optional<int> ReadRotation(QByteArrayView body);

// A mirroring box (imir): as libheif 1.15 takes its axis, true for a mirror that swaps
// left and right (axis 1), false for one that swaps top and bottom (axis 0).
std::optional<bool> ReadMirrorsLeftRight(QByteArrayView body);

// A clean aperture box (clap), its fractions as they are written.
struct CleanAperture {
  std::int32_t widthNumerator = 0;
  std::int32_t widthDenominator = 1;
  std::int32_t heightNumerator = 0;
  std::int32_t heightDenominator = 1;
  std::int32_t horizontalOffsetNumerator = 0;
  std::int32_t horizontalOffsetDenominator = 1;
  std::int32_t verticalOffsetNumerator = 0;
  std::int32_t verticalOffsetDenominator = 1;
};
std::optional<CleanAperture> ReadCleanAperture(QByteArrayView body);

// The pixels a clean aperture keeps of a picture of `width` x `height`, counted from the
// top left, both ends included, rounded as libheif 1.15 rounds them. None when nothing is
// left or the fractions are beyond what libheif reads without overflowing.
struct KeptRectangle {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};
std::optional<KeptRectangle> CleanApertureKeeps(const CleanAperture& aperture, int width,
                                                int height);
// The size a clean aperture gives its picture as libheif reports it (its width and height
// rounded), which is not always what it keeps.
std::optional<DeclaredSize> CleanApertureSize(const CleanAperture& aperture);

// How samples are laid out in a coded picture.
enum class ChromaLayout { kMonochrome, k420, k422, k444 };

// An HEVC decoder configuration box (hvcC): the layout and depth it announces, the width
// of the length in front of each unit of the item's stream, and its parameter sets, each
// after a 4-byte big-endian length as libheif hands them on before the item's units.
struct HevcConfig {
  ChromaLayout layout = ChromaLayout::k420;
  int lumaBits = 8;
  int chromaBits = 8;
  int lengthBytes = 4;
  QByteArray headers;
};
std::optional<HevcConfig> ReadHevcConfig(QByteArrayView body);

// An AV1 codec configuration box (av1C): the layout and depth it announces, and the
// configuration units that libheif hands on before the item's.
struct Av1Config {
  ChromaLayout layout = ChromaLayout::k420;
  int bits = 8;
  QByteArray headers;
};
std::optional<Av1Config> ReadAv1Config(QByteArrayView body);

// The data of a grid item: its rows and columns of tiles and the size of the picture they
// make up, which crops the last column and row.
struct ImageGrid {
  int rows = 0;
  int columns = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
std::optional<ImageGrid> ReadImageGrid(QByteArrayView data);

// An auxiliary type box (auxC): what an auxiliary picture holds, such as
// "urn:mpeg:hevc:2015:auxid:1" for an alpha plane. None when it is cut short.
std::optional<QByteArrayView> ReadAuxiliaryType(QByteArrayView body);

// Whether an auxiliary type names an alpha plane, as libheif 1.15 tells them.
bool IsAlphaType(QByteArrayView type);

}  // namespace vistrama
