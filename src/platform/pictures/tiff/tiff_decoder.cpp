#include "platform/pictures/tiff/tiff_decoder.h"

#include <tiffio.h>

#include <QImage>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/picture_limits.h"
#include "platform/pictures/buffers.h"
#include "platform/pictures/colour/colour_conversion.h"
#include "platform/pictures/orientation.h"
#include "platform/pictures/row_scaler.h"
#include "platform/pictures/tiff/tiff_file.h"
#include "platform/pictures/tiff/tiff_rows.h"
#include "platform/pictures/tiff/tiff_source.h"
#include "platform/pictures/tiff/tiff_strip_threads.h"
#include "runtime/failure.h"

namespace vistrama {
namespace {

constexpr std::int64_t kChannels = 4;

// How the rows are read: a decoded row at a time from strips, a row of tiles at a time, or
// through libtiff's RGBA reader a strip or a row of tiles at a time.
enum class Road { Scanlines, TileRows, Rgba };

struct Plan {
  Road road = Road::Rgba;
  TiffRowKind kind;
  TiffRowConverter convert = nullptr;
  // The conversion of the picture's colours by its ICC profile; null for sRGB.
  std::shared_ptr<const ColourConversion> colour;
};

template <typename T>
T FieldOf(TIFF* tiff, ttag_t tag) {
  T value{};
  TIFFGetFieldDefaulted(tiff, tag, &value);
  return value;
}

void RequireWithinMemory(std::uint64_t bytes) {
  if (bytes > static_cast<std::uint64_t>(kMostDecoderBytes)) Raise(FailureNumber::InvalidPicture);
}

QSize StoredSize(TIFF* tiff) {
  const auto width = FieldOf<std::uint32_t>(tiff, TIFFTAG_IMAGEWIDTH);
  const auto height = FieldOf<std::uint32_t>(tiff, TIFFTAG_IMAGELENGTH);
  if (width == 0 || height == 0 || std::int64_t{width} * height > kMostPicturePixels) {
    Raise(FailureNumber::InvalidPicture);
  }
  return QSize(static_cast<int>(width), static_cast<int>(height));
}

TiffRowKind::Alpha AlphaOf(TIFF* tiff, int colourSamples, int samples) {
  std::uint16_t count = 0;
  std::uint16_t* types = nullptr;
  if (samples <= colourSamples || TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &count, &types) == 0 ||
      count == 0) {
    return TiffRowKind::Alpha::None;
  }
  if (types[0] == EXTRASAMPLE_ASSOCALPHA) return TiffRowKind::Alpha::Premultiplied;
  if (types[0] == EXTRASAMPLE_UNASSALPHA) return TiffRowKind::Alpha::Straight;
  return TiffRowKind::Alpha::None;
}

// The colour map as BGRA. Some writers store 8-bit values where 16 belong; libtiff's own
// reader takes a map with no value above 255 as such, and so does this one.
std::vector<std::uint32_t> PaletteOf(TIFF* tiff, int bits) {
  std::uint16_t* red = nullptr;
  std::uint16_t* green = nullptr;
  std::uint16_t* blue = nullptr;
  if (bits > 8 || TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue) == 0) return {};
  const size_t entries = size_t{1} << bits;
  const bool eightBit = std::all_of(red, red + entries, [](auto v) { return v < 256; }) &&
                        std::all_of(green, green + entries, [](auto v) { return v < 256; }) &&
                        std::all_of(blue, blue + entries, [](auto v) { return v < 256; });
  const int shift = eightBit ? 0 : 8;
  std::vector<std::uint32_t> palette(entries);
  for (size_t i = 0; i < entries; ++i) {
    palette[i] = 0xFF000000u | (std::uint32_t{red[i]} >> shift) << 16 |
                 (std::uint32_t{green[i]} >> shift) << 8 | (std::uint32_t{blue[i]} >> shift);
  }
  return palette;
}

// 8-bit CMYK whose profile can convert it. Any other CMYK goes through libtiff's RGBA
// reader, which takes the inks as plain complements of RGB.
std::shared_ptr<const ColourConversion> CmykConversionOf(TIFF* tiff, const ColourSource& source) {
  std::uint16_t photometric = 0;
  TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
  if (photometric != PHOTOMETRIC_SEPARATED || source.icc.empty() ||
      FieldOf<std::uint16_t>(tiff, TIFFTAG_INKSET) != INKSET_CMYK ||
      FieldOf<std::uint16_t>(tiff, TIFFTAG_BITSPERSAMPLE) != 8 ||
      FieldOf<std::uint16_t>(tiff, TIFFTAG_SAMPLESPERPIXEL) < 4) {
    return nullptr;
  }
  ColourSource cmyk = source;
  cmyk.samples = ColourSource::Samples::kCmyk;
  return ColourConversion::For(cmyk, ColourRows::kCmyk8);
}

// The ICC profile of the picture, which libtiff has read under its allocation limit.
ColourSource ColoursOf(TIFF* tiff) {
  ColourSource source;
  std::uint32_t size = 0;
  void* profile = nullptr;
  if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &size, &profile) != 0 && profile != nullptr &&
      size <= kMostColourProfileBytes) {
    const auto* bytes = static_cast<const std::uint8_t*>(profile);
    source.icc.assign(bytes, bytes + size);
  }
  return source;
}

// The kind of rows, when they are converted here rather than by libtiff's RGBA reader.
TiffRowKind RowKindOf(TIFF* tiff) {
  TiffRowKind kind;
  kind.bits = FieldOf<std::uint16_t>(tiff, TIFFTAG_BITSPERSAMPLE);
  kind.samples = FieldOf<std::uint16_t>(tiff, TIFFTAG_SAMPLESPERPIXEL);
  std::uint16_t photometric = 0;
  TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
  const auto compression = FieldOf<std::uint16_t>(tiff, TIFFTAG_COMPRESSION);
  if (photometric == PHOTOMETRIC_YCBCR && compression == COMPRESSION_JPEG) {
    TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    photometric = PHOTOMETRIC_RGB;
  }
  if (photometric == PHOTOMETRIC_RGB) {
    kind.colour = TiffRowKind::Colour::Rgb;
    kind.alpha = AlphaOf(tiff, 3, kind.samples);
  } else if (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) {
    kind.colour = TiffRowKind::Colour::Grey;
    kind.whiteIsZero = photometric == PHOTOMETRIC_MINISWHITE;
    kind.alpha = AlphaOf(tiff, 1, kind.samples);
  } else if (photometric == PHOTOMETRIC_PALETTE) {
    kind.colour = TiffRowKind::Colour::Palette;
    kind.palette = PaletteOf(tiff, kind.bits);
  } else if (photometric == PHOTOMETRIC_SEPARATED) {
    kind.colour = TiffRowKind::Colour::Cmyk;
  } else {
    kind.bits = 0;
  }
  return kind;
}

bool ConvertedHere(TIFF* tiff) {
  std::uint16_t photometric = 0;
  return FieldOf<std::uint16_t>(tiff, TIFFTAG_PLANARCONFIG) == PLANARCONFIG_CONTIG &&
         FieldOf<std::uint16_t>(tiff, TIFFTAG_SAMPLEFORMAT) == SAMPLEFORMAT_UINT &&
         TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric) != 0;
}

std::uint64_t TilesAcross(TIFF* tiff, QSize stored) {
  const auto tileWidth = FieldOf<std::uint32_t>(tiff, TIFFTAG_TILEWIDTH);
  if (tileWidth == 0) Raise(FailureNumber::InvalidPicture);
  return (static_cast<std::uint64_t>(stored.width()) + tileWidth - 1) / tileWidth;
}

// The memory of a row of tiles: one tile as libtiff decodes it and the tile rows side by
// side.
std::uint64_t TileRowBytes(TIFF* tiff, QSize stored) {
  const auto tileLength = FieldOf<std::uint32_t>(tiff, TIFFTAG_TILELENGTH);
  const std::uint64_t tileBytes = TIFFTileSize64(tiff);
  const std::uint64_t band = TilesAcross(tiff, stored) * TIFFTileRowSize64(tiff);
  if (tileBytes == 0 || band == 0 || tileLength == 0) Raise(FailureNumber::InvalidPicture);
  return tileBytes + band * tileLength;
}

// The rows that libtiff's RGBA reader decodes at once: a strip or a row of tiles.
std::uint32_t RgbaBandRows(TIFF* tiff, QSize stored) {
  const auto rows = TIFFIsTiled(tiff) != 0 ? FieldOf<std::uint32_t>(tiff, TIFFTAG_TILELENGTH)
                                           : FieldOf<std::uint32_t>(tiff, TIFFTAG_ROWSPERSTRIP);
  return std::clamp<std::uint32_t>(rows, 1, static_cast<std::uint32_t>(stored.height()));
}

// The RGBA reader's memory: the band as 32-bit pixels, and a strip or a tile as libtiff
// decodes it, once for each sample when the samples lie in separate planes.
std::uint64_t RgbaBytes(TIFF* tiff, QSize stored) {
  const std::uint64_t piece = TIFFIsTiled(tiff) != 0 ? TIFFTileSize64(tiff) : TIFFStripSize64(tiff);
  const std::uint64_t planes =
      FieldOf<std::uint16_t>(tiff, TIFFTAG_PLANARCONFIG) == PLANARCONFIG_SEPARATE
          ? FieldOf<std::uint16_t>(tiff, TIFFTAG_SAMPLESPERPIXEL)
          : 1;
  return piece * planes + std::uint64_t{RgbaBandRows(tiff, stored)} *
                              static_cast<std::uint64_t>(stored.width()) * kChannels;
}

// How the picture's colours are converted, for the rows that the plan reads.
std::shared_ptr<const ColourConversion> ColourConversionOf(TIFF* tiff, const Plan& plan,
                                                           const ColourSource& source) {
  if (plan.convert != nullptr && plan.kind.colour == TiffRowKind::Colour::Cmyk) {
    return CmykConversionOf(tiff, source);
  }
  ColourSource rows = source;
  if (plan.convert != nullptr && plan.kind.colour == TiffRowKind::Colour::Grey) {
    if (plan.kind.whiteIsZero) return nullptr;
    rows.samples = ColourSource::Samples::kGrey;
  }
  std::uint16_t photometric = 0;
  TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
  if (plan.convert == nullptr && photometric != PHOTOMETRIC_RGB &&
      photometric != PHOTOMETRIC_YCBCR) {
    return nullptr;
  }
  return ColourConversion::For(rows, ColourRows::kBgrx8);
}

// Chooses how to read the picture and checks that its buffers fit in the working memory.
Plan PlanFor(TIFF* tiff, QSize stored) {
  Plan plan;
  const std::uint64_t pixelRow = static_cast<std::uint64_t>(stored.width()) * kChannels;
  const ColourSource colours = ColoursOf(tiff);
  if (ConvertedHere(tiff)) {
    plan.kind = RowKindOf(tiff);
    plan.convert = TiffRowConverterFor(plan.kind);
    if (plan.kind.colour == TiffRowKind::Colour::Cmyk &&
        CmykConversionOf(tiff, colours) == nullptr) {
      plan.convert = nullptr;
    }
  }
  plan.colour = ColourConversionOf(tiff, plan, colours);
  if (plan.convert != nullptr) {
    plan.road = TIFFIsTiled(tiff) != 0 ? Road::TileRows : Road::Scanlines;
    const std::uint64_t scanline = TIFFScanlineSize64(tiff);
    if (scanline == 0) Raise(FailureNumber::InvalidPicture);
    // Read a row at a time, libtiff holds a decoded row besides ours, and the compressed
    // bytes of a strip: whole when under 10 MB, in pieces of a few rows when larger.
    const std::uint64_t rows =
        plan.road == Road::TileRows ? TileRowBytes(tiff, stored) : 2 * scanline;
    RequireWithinMemory(rows + pixelRow);
    return plan;
  }
  char message[1024];
  if (TIFFRGBAImageOK(tiff, message) == 0) Raise(FailureNumber::InvalidPicture);
  RequireWithinMemory(RgbaBytes(tiff, stored) + pixelRow);
  return plan;
}

class RowSink {
 public:
  RowSink(const Plan& plan, QSize stored, RowScaler& scaler)
      : plan_(plan),
        width_(stored.width()),
        pixels_(static_cast<size_t>(width_) * kChannels),
        scaler_(scaler) {}

  void Add(const std::uint8_t* row) {
    plan_.convert(plan_.kind, row, width_, pixels_.data());
    if (plan_.colour != nullptr && plan_.colour->BeforeScaling()) {
      plan_.colour->Convert(pixels_.data(), pixels_.data(), width_);
    }
    scaler_.AddRow(pixels_.data());
  }

 private:
  const Plan& plan_;
  int width_;
  std::vector<std::uint8_t> pixels_;
  RowScaler& scaler_;
};

// Stripped files, a row at a time: libtiff reads a large strip in pieces for this, so a
// single strip holding the whole picture takes no more memory than a small one.
void ReadScanlines(TIFF* tiff, QSize stored, RowSink& sink) {
  std::vector<std::uint8_t> row(static_cast<size_t>(TIFFScanlineSize64(tiff)));
  for (int y = 0; y < stored.height(); ++y) {
    if (TIFFReadScanline(tiff, row.data(), static_cast<std::uint32_t>(y), 0) < 0) {
      Raise(FailureNumber::InvalidPicture);
    }
    sink.Add(row.data());
  }
}

void ReadTileRows(TIFF* tiff, QSize stored, RowSink& sink) {
  const auto tileWidth = FieldOf<std::uint32_t>(tiff, TIFFTAG_TILEWIDTH);
  const auto tileLength = FieldOf<std::uint32_t>(tiff, TIFFTAG_TILELENGTH);
  const auto tileRow = static_cast<size_t>(TIFFTileRowSize64(tiff));
  const auto across = static_cast<size_t>(TilesAcross(tiff, stored));
  std::vector<std::uint8_t> tile(static_cast<size_t>(TIFFTileSize64(tiff)));
  std::vector<std::uint8_t> band(across * tileRow * tileLength);
  const auto height = static_cast<std::uint32_t>(stored.height());
  for (std::uint32_t top = 0; top < height; top += tileLength) {
    for (size_t column = 0; column < across; ++column) {
      const auto left = static_cast<std::uint32_t>(column * tileWidth);
      if (TIFFReadTile(tiff, tile.data(), left, top, 0, 0) < 0) {
        Raise(FailureNumber::InvalidPicture);
      }
      for (size_t r = 0; r < tileLength; ++r) {
        std::memcpy(band.data() + (r * across + column) * tileRow, tile.data() + r * tileRow,
                    tileRow);
      }
    }
    const std::uint32_t rows = std::min(tileLength, height - top);
    for (size_t r = 0; r < rows; ++r) sink.Add(band.data() + r * across * tileRow);
  }
}

struct RgbaImage {
  RgbaImage() = default;
  RgbaImage(const RgbaImage&) = delete;
  RgbaImage& operator=(const RgbaImage&) = delete;
  ~RgbaImage() {
    if (begun) TIFFRGBAImageEnd(&image);
  }
  TIFFRGBAImage image{};
  bool begun = false;
};

// libtiff's RGBA reader gives premultiplied ABGR words (red in the lowest byte), which
// over black need only red and blue swapped.
void ToBgra(const std::uint32_t* abgr, int width, std::vector<std::uint8_t>& pixels) {
  for (size_t x = 0; x < static_cast<size_t>(width); ++x) {
    const std::uint32_t word = abgr[x];
    const std::uint32_t bgra =
        0xFF000000u | (word & 0xFFu) << 16 | (word & 0xFF00u) | (word >> 16 & 0xFFu);
    std::memcpy(pixels.data() + x * kChannels, &bgra, sizeof bgra);
  }
}

// Rarer kinds, through libtiff's RGBA reader a band at a time, in the stored orientation.
void ReadRgba(TIFF* tiff, QSize stored, const ColourConversion* colour, RowScaler& scaler) {
  RgbaImage rgba;
  char message[1024];
  rgba.begun = TIFFRGBAImageBegin(&rgba.image, tiff, 1, message) != 0;
  if (!rgba.begun) Raise(FailureNumber::InvalidPicture);
  rgba.image.req_orientation = rgba.image.orientation;
  const std::uint32_t band = RgbaBandRows(tiff, stored);
  const auto width = static_cast<size_t>(stored.width());
  std::vector<std::uint32_t> raster(width * band);
  std::vector<std::uint8_t> pixels(width * kChannels);
  const auto height = static_cast<std::uint32_t>(stored.height());
  for (std::uint32_t top = 0; top < height; top += band) {
    const std::uint32_t rows = std::min(band, height - top);
    rgba.image.row_offset = static_cast<int>(top);
    rgba.image.col_offset = 0;
    if (TIFFRGBAImageGet(&rgba.image, raster.data(), static_cast<std::uint32_t>(width), rows) ==
        0) {
      Raise(FailureNumber::InvalidPicture);
    }
    for (size_t r = 0; r < rows; ++r) {
      ToBgra(raster.data() + r * width, stored.width(), pixels);
      if (colour != nullptr && colour->BeforeScaling()) {
        colour->Convert(pixels.data(), pixels.data(), stored.width());
      }
      scaler.AddRow(pixels.data());
    }
  }
}

// A second handle over the file for strips on two threads, when the file and its device
// allow it; a handle that libtiff will not open within what is left of the working memory
// leaves the file to one thread.
struct SecondHandle {
  std::optional<TiffSource> source;
  std::optional<TiffBands> bands;
  std::optional<TiffFile> file;
};

void OpenSecondHandle(QIODevice& device, TIFF* tiff, const Plan& plan, QSize stored,
                      const DecodeOptions& options, SecondHandle& second) {
  if (options.threads < 2 || plan.road != Road::Scanlines) return;
  second.source = TiffSource::Of(device);
  if (!second.source) return;
  second.bands = TiffBandsFor(tiff, options.tiffLeastBandBytes,
                              static_cast<std::uint64_t>(stored.width()) * kChannels);
  if (!second.bands) return;
  try {
    second.file.emplace(*second.source, second.bands->secondHandleBytes);
  } catch (const Failure&) {
    return;
  }
  TIFF* other = second.file->Handle();
  if (TIFFNumberOfStrips(other) != TIFFNumberOfStrips(tiff) ||
      TIFFScanlineSize64(other) != TIFFScanlineSize64(tiff)) {
    second.file.reset();
  }
}

void Read(TIFF* tiff, const Plan& plan, QSize stored, RowScaler& scaler,
          const SecondHandle& second) {
  if (plan.road == Road::Rgba) {
    ReadRgba(tiff, stored, plan.colour.get(), scaler);
    return;
  }
  RowSink sink(plan, stored, scaler);
  if (plan.road == Road::TileRows) {
    ReadTileRows(tiff, stored, sink);
  } else if (second.file) {
    ReadTiffBands(tiff, second.file->Handle(), *second.bands,
                  [&](const std::uint8_t* row) { sink.Add(row); });
  } else {
    ReadScanlines(tiff, stored, sink);
  }
}

// The orientation tag, numbered as EXIF numbers it; 1 where it is missing or unknown.
int OrientationOf(TIFF* tiff) {
  std::uint16_t orientation = ORIENTATION_TOPLEFT;
  if (TIFFGetField(tiff, TIFFTAG_ORIENTATION, &orientation) == 0) return 1;
  return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

}  // namespace

std::optional<DecodedPicture> DecodeTiff(QIODevice& file, const DecodeRequest& request) {
  const TiffFile tiffFile(file);
  TIFF* tiff = tiffFile.Handle();
  const QSize stored = StoredSize(tiff);
  const Plan plan = PlanFor(tiff, stored);
  SecondHandle second;
  OpenSecondHandle(file, tiff, plan, stored, request.options, second);
  const int orientation = OrientationOf(tiff);
  const bool turned = IsTurned(TransformationOf(orientation));
  QImage pixels = RecycledPicture(Turned(request.sizeFor(Turned(stored, turned)), turned));
  RowScaler scaler(stored, pixels);
  Read(tiff, plan, stored, scaler, second);
  ConvertAtDrawnSize(plan.colour.get(), pixels.bits(), pixels.bytesPerLine(), pixels.width(),
                     pixels.height(), request.options.threads);
  return DecodedPicture{.stored = stored,
                        .pixels = std::move(pixels),
                        .orientation = orientation,
                        .report = {.threads = second.file ? 2 : 1}};
}

}  // namespace vistrama
