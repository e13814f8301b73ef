#include "platform/pictures/heif/heif_decoder.h"

#include <libheif/heif.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/picture_limits.h"
#include "platform/pictures/buffers.h"
#include "platform/pictures/heif/bmff_boxes.h"
#include "platform/pictures/heif/heif_limits.h"
#include "platform/pictures/heif/heif_picture_plan.h"
#include "platform/pictures/heif/heif_plugins.h"
#include "platform/pictures/heif/heif_row_road.h"
#include "platform/pictures/row_scaler.h"
#include "platform/pictures/whole_file.h"
#include "runtime/failure.h"

namespace vistrama {
namespace {

// Phones write a photo as a grid of a few dozen tiles (48 for 12 megapixels); every item
// costs libheif its own set-up before anything is decoded.
constexpr std::uint32_t kMostItems = 1024;

// The longest side libheif may accept, checked as it reads the file and for each tile.
constexpr int kLongestSide = 16384;

// The file is held three times while its picture decodes: whole, in libheif's copy of the
// item's stream, and in the codec's own copy of what libheif hands it.
constexpr std::int64_t kFileCopies = 3;

// The threads libheif may decode the tiles of a grid on, and each codec its item on.
constexpr int kThreads = 2;

constexpr int kChannels = 4;
constexpr int kOpaqueChannels = 3;

struct ContextDeleter {
  void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleDeleter {
  void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageDeleter {
  void operator()(heif_image* image) const { heif_image_release(image); }
};
struct OptionsDeleter {
  void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};

void Require(heif_error error) {
  if (error.code != heif_error_Ok) Raise(FailureNumber::InvalidPicture);
}

QByteArrayView MetaOf(const QByteArray& whole) {
  const std::optional<QByteArrayView> meta = TopLevelBox(whole, "meta");
  if (!meta) Raise(FailureNumber::InvalidPicture);
  return *meta;
}

void RequireFewItems(QByteArrayView meta) {
  const std::optional<std::uint32_t> items = ItemCount(meta);
  if (!items || *items > kMostItems) Raise(FailureNumber::InvalidPicture);
}

// libheif lays out a grid's tiles by the sizes they declare and takes a picture's size
// as declared, whatever size its codec delivers: a frame of another size would show as
// pixels out of place, so each must come at a size its item declares.
void RequireFramesAsDeclared(const std::vector<std::pair<int, int>>& frames,
                             const std::vector<DeclaredSize>& declared) {
  for (const auto& [width, height] : frames) {
    const DeclaredSize size{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
    if (std::find(declared.begin(), declared.end(), size) == declared.end()) {
      Raise(FailureNumber::InvalidPicture);
    }
  }
}

void RequireWithinLimits(const heif_image_handle& handle, qint64 fileBytes, std::int64_t budget) {
  const std::int64_t width = heif_image_handle_get_width(&handle);
  const std::int64_t height = heif_image_handle_get_height(&handle);
  const std::int64_t storedWidth = heif_image_handle_get_ispe_width(&handle);
  const std::int64_t storedHeight = heif_image_handle_get_ispe_height(&handle);
  const std::int64_t pixels = std::max(width * height, storedWidth * storedHeight);
  if (width <= 0 || height <= 0 || pixels > kMostPicturePixels) {
    Raise(FailureNumber::InvalidPicture);
  }
  const int bits = heif_image_handle_get_luma_bits_per_pixel(&handle);
  const std::int64_t sampleBytes = bits > 8 ? 2 : 1;
  const std::int64_t working =
      kFileCopies * fileBytes +
      pixels * (2 * kHeifPlaneBytesPerPixel * sampleBytes + kHeifColourBytesPerPixel);
  if (working > budget) Raise(FailureNumber::InvalidPicture);
}

// libheif's built-in decoders show no frame of their own, and libheif gives no picture of
// a grid's tiles, which are hidden: in a copy of the file whose tiles are not hidden, each
// is decoded on its own, once more, to see that it comes out at the size it declares.
void RequireTilesAsDeclared(const QByteArray& whole, QByteArrayView meta,
                            const std::vector<TileItem>& tiles) {
  QByteArray shown = whole;
  const qsizetype metaAt = meta.data() - whole.constData();
  for (const TileItem& tile : tiles) {
    shown[metaAt + tile.hiddenFlagAt] = static_cast<char>(shown[metaAt + tile.hiddenFlagAt] & ~1);
  }
  const std::unique_ptr<heif_context, ContextDeleter> context(heif_context_alloc());
  if (context == nullptr) Raise(FailureNumber::OutOfMemory);
  heif_context_set_maximum_image_size_limit(context.get(), kLongestSide);
  heif_context_set_max_decoding_threads(context.get(), 0);
  Require(heif_context_read_from_memory_without_copy(context.get(), shown.constData(),
                                                     static_cast<size_t>(shown.size()), nullptr));
  for (const TileItem& tile : tiles) {
    heif_image_handle* found = nullptr;
    Require(heif_context_get_image_handle(context.get(), tile.item, &found));
    const std::unique_ptr<heif_image_handle, HandleDeleter> handle(found);
    heif_image* decoded = nullptr;
    Require(heif_decode_image(handle.get(), &decoded, heif_colorspace_undefined,
                              heif_chroma_undefined, nullptr));
    const std::unique_ptr<heif_image, ImageDeleter> image(decoded);
    if (heif_image_get_primary_width(image.get()) != heif_image_handle_get_width(handle.get()) ||
        heif_image_get_primary_height(image.get()) != heif_image_handle_get_height(handle.get())) {
      Raise(FailureNumber::InvalidPicture);
    }
  }
}

// RGBA, as libheif gives it, to BGRX composed over black.
void ToBgrx(const std::uint8_t* rgba, int width, std::uint8_t* bgrx) {
  for (int x = 0; x < width; ++x, rgba += kChannels, bgrx += kChannels) {
    const unsigned alpha = rgba[3];
    bgrx[0] = static_cast<std::uint8_t>(rgba[2] * alpha / 255);
    bgrx[1] = static_cast<std::uint8_t>(rgba[1] * alpha / 255);
    bgrx[2] = static_cast<std::uint8_t>(rgba[0] * alpha / 255);
    bgrx[3] = 0xFF;
  }
}

void OpaqueToBgrx(const std::uint8_t* rgb, int width, std::uint8_t* bgrx) {
  for (int x = 0; x < width; ++x, rgb += kOpaqueChannels, bgrx += kChannels) {
    bgrx[0] = rgb[2];
    bgrx[1] = rgb[1];
    bgrx[2] = rgb[0];
    bgrx[3] = 0xFF;
  }
}

// A picture without alpha comes as three bytes a pixel: libheif converts the whole
// picture at once, and a fourth byte that is always opaque would be a quarter more.
std::unique_ptr<heif_image, ImageDeleter> DecodedUpright(heif_image_handle& handle, bool opaque) {
  const std::unique_ptr<heif_decoding_options, OptionsDeleter> options(
      heif_decoding_options_alloc());
  if (options == nullptr) Raise(FailureNumber::OutOfMemory);
  options->ignore_transformations = 0;
  options->convert_hdr_to_8bit = 1;
  heif_image* image = nullptr;
  Require(heif_decode_image(&handle, &image, heif_colorspace_RGB,
                            opaque ? heif_chroma_interleaved_RGB : heif_chroma_interleaved_RGBA,
                            options.get()));
  return std::unique_ptr<heif_image, ImageDeleter>(image);
}

// libheif's road: the whole picture decoded by libheif, through the show's decoders or its
// own, converted to interleaved RGB(A) and turned upright by libheif, then averaged down.
DecodedPicture DecodeWithLibheif(const QByteArray& whole, QByteArrayView meta,
                                 const DecodeRequest& request) {
  const std::optional<std::vector<DeclaredSize>> declared = CodedItemSizes(meta);
  const std::optional<std::vector<TileItem>> tiles = PrimaryTiles(meta);
  if (!declared || !tiles) Raise(FailureNumber::InvalidPicture);
  const int threads = std::clamp(request.options.threads, 1, kThreads);
  // Declared before the context, which is to be freed first.
  std::optional<OwnHeifDecoders> own;
  if (request.options.ownHeifDecoders) own.emplace(threads, *declared);
  const std::unique_ptr<heif_context, ContextDeleter> context(heif_context_alloc());
  if (context == nullptr) Raise(FailureNumber::OutOfMemory);
  if (own) Require(own->LendTo(*context));
  heif_context_set_maximum_image_size_limit(context.get(), kLongestSide);
  // Without threads of its own, libheif decodes the tiles one by one on the calling thread.
  heif_context_set_max_decoding_threads(context.get(), threads > 1 ? threads : 0);
  Require(heif_context_read_from_memory_without_copy(context.get(), whole.constData(),
                                                     static_cast<size_t>(whole.size()), nullptr));
  heif_image_handle* primary = nullptr;
  Require(heif_context_get_primary_image_handle(context.get(), &primary));
  const std::unique_ptr<heif_image_handle, HandleDeleter> handle(primary);
  RequireWithinLimits(*handle, whole.size(),
                      WholePictureBudget(request.options.physicalMemoryBytes));
  if (!own && !tiles->empty()) RequireTilesAsDeclared(whole, meta, *tiles);

  const bool opaque = heif_image_handle_has_alpha_channel(handle.get()) == 0;
  const std::unique_ptr<heif_image, ImageDeleter> image = DecodedUpright(*handle, opaque);
  const QSize upright(heif_image_get_width(image.get(), heif_channel_interleaved),
                      heif_image_get_height(image.get(), heif_channel_interleaved));
  int stride = 0;
  const std::uint8_t* rows =
      heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
  if (rows == nullptr || upright.isEmpty() ||
      std::int64_t{upright.width()} * upright.height() > kMostPicturePixels) {
    Raise(FailureNumber::InvalidPicture);
  }
  // libheif's built-in decoders show no frame of their own, but a single picture comes
  // out at its frame's size, turned and cropped as declared.
  if (upright != QSize(heif_image_handle_get_width(handle.get()),
                       heif_image_handle_get_height(handle.get()))) {
    Raise(FailureNumber::InvalidPicture);
  }
  if (own) RequireFramesAsDeclared(own->FrameSizes(), *declared);
  QImage pixels = RecycledPicture(request.sizeFor(upright));
  RowScaler scaler(upright, pixels);
  std::vector<std::uint8_t> row(static_cast<size_t>(upright.width()) * kChannels);
  for (int y = 0; y < upright.height(); ++y) {
    const std::uint8_t* const from = rows + static_cast<std::ptrdiff_t>(y) * stride;
    if (opaque) {
      OpaqueToBgrx(from, upright.width(), row.data());
    } else {
      ToBgrx(from, upright.width(), row.data());
    }
    scaler.AddRow(row.data());
  }
  return DecodedPicture{.stored = upright,
                        .pixels = std::move(pixels),
                        .report = {.threads = threads, .ownHeifFrames = own ? own->Frames() : 0}};
}

}  // namespace

std::optional<DecodedPicture> DecodeHeif(QIODevice& file, const DecodeRequest& request) {
  // The file counts against the budget with everything else the decode holds.
  const std::int64_t budget = WholePictureBudget(request.options.physicalMemoryBytes);
  const QByteArray whole = WholeFile(file, budget);
  const QByteArrayView meta = MetaOf(whole);
  RequireFewItems(meta);
  const std::optional<HeifItems> items = ReadHeifItems(meta);
  if (!items) Raise(FailureNumber::InvalidPicture);
  RequireAuxiliariesNoLarger(*items);
  // Planned for every file, so that the hostile ones are refused on either road.
  const std::optional<HeifPicturePlan> plan = PlanHeifPicture(*items, whole);
  if (plan && request.options.ownHeifDecoders) {
    const int threads = std::clamp(request.options.threads, 1, kThreads);
    if (whole.size() + RowRoadBytes(*plan, threads) > budget) {
      Raise(FailureNumber::InvalidPicture);
    }
    return DecodeHeifRows(*plan, request);
  }
  return DecodeWithLibheif(whole, meta, request);
}

}  // namespace vistrama
