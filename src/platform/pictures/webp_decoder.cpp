#include "platform/pictures/webp_decoder.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/common/exif_orientation.h"
#include "platform/picture_limits.h"
#include "platform/pictures/buffers.h"
#include "platform/pictures/colour/colour_conversion.h"
#include "platform/pictures/orientation.h"
#include "runtime/failure.h"

namespace vistrama {
namespace {

constexpr int kChannels = 4;

// What libwebp holds besides the file and the delivered picture, a pixel: a lossless
// picture is decoded whole as 32-bit pixels before it is scaled; an alpha plane takes a
// byte a pixel, and when it is compressed losslessly its 32-bit pixels as well. A lossy
// picture without alpha needs only a few rows.
constexpr std::int64_t kLosslessBytesPerPixel = 4;
constexpr std::int64_t kAlphaBytesPerPixel = 1 + 4;

struct Bytes {
  const std::uint8_t* data;
  size_t size;
};

Bytes BytesOf(const QByteArray& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.constData()),
          static_cast<size_t>(bytes.size())};
}

// The whole file, when it fits in the decoder's working memory.
QByteArray WholeFile(QIODevice& file) {
  const qint64 size = file.size();
  if (size <= 0 || size > kMostDecoderBytes) Raise(FailureNumber::InvalidPicture);
  QByteArray bytes = file.read(size);
  if (bytes.size() != size) Raise(FailureNumber::InvalidPicture);
  return bytes;
}

WebPBitstreamFeatures FeaturesOf(Bytes bytes) {
  WebPBitstreamFeatures features{};
  if (WebPGetFeatures(bytes.data, bytes.size, &features) != VP8_STATUS_OK) {
    Raise(FailureNumber::InvalidPicture);
  }
  return features;
}

std::int64_t PixelsOf(std::int64_t width, std::int64_t height) {
  return width * height;
}

// A picture (or frame) that libwebp may decode within the limits, with the file held.
void RequireWithinLimits(const WebPBitstreamFeatures& features, std::int64_t fileBytes) {
  const std::int64_t pixels = PixelsOf(features.width, features.height);
  if (features.width <= 0 || features.height <= 0 || pixels > kMostPicturePixels) {
    Raise(FailureNumber::InvalidPicture);
  }
  std::int64_t working = 0;
  if (features.format == 2) {
    working = pixels * kLosslessBytesPerPixel;
  } else if (features.has_alpha != 0) {
    working = pixels * kAlphaBytesPerPixel;
  }
  if (fileBytes + working > kMostDecoderBytes) Raise(FailureNumber::InvalidPicture);
}

// Premultiplied colour is the colour composed over black; the alpha bytes then only need
// to say opaque, as 32-bit RGB requires.
void MakeOpaque(QImage& pixels, QRect area) {
  for (int y = area.top(); y <= area.bottom(); ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(pixels.scanLine(y)) + area.left();
    for (int x = 0; x < area.width(); ++x) row[x] |= 0xFF000000u;
  }
}

// The threads libwebp may use: lossy pictures filter and write their rows on a second
// thread.
int ThreadsFor(const DecodeOptions& options) {
  return options.threads > 1 ? 2 : 1;
}

// Decodes one picture's bitstream scaled to `area` of `pixels`, composed over black.
void DecodeInto(Bytes bytes, const WebPBitstreamFeatures& features, int threads, QImage& pixels,
                QRect area) {
  WebPDecoderConfig config;
  if (WebPInitDecoderConfig(&config) == 0) Raise(FailureNumber::InvalidPicture);
  config.options.use_threads = threads > 1 ? 1 : 0;
  if (area.size() != QSize(features.width, features.height)) {
    config.options.use_scaling = 1;
    config.options.scaled_width = area.width();
    config.options.scaled_height = area.height();
  }
  const bool alpha = features.has_alpha != 0;
  config.output.colorspace = alpha ? MODE_bgrA : MODE_BGRA;
  config.output.is_external_memory = 1;
  WebPRGBABuffer& rgba = config.output.u.RGBA;
  rgba.rgba = pixels.scanLine(area.top()) + static_cast<qsizetype>(area.left()) * kChannels;
  rgba.stride = static_cast<int>(pixels.bytesPerLine());
  rgba.size = static_cast<size_t>(pixels.bytesPerLine()) * static_cast<size_t>(area.height() - 1) +
              static_cast<size_t>(area.width()) * kChannels;
  const VP8StatusCode status = WebPDecode(bytes.data, bytes.size, &config);
  WebPFreeDecBuffer(&config.output);
  if (status != VP8_STATUS_OK) Raise(FailureNumber::InvalidPicture);
  if (alpha) MakeOpaque(pixels, area);
}

DecodedPicture DecodeStill(Bytes bytes, const DecodeRequest& request) {
  const WebPBitstreamFeatures features = FeaturesOf(bytes);
  RequireWithinLimits(features, static_cast<std::int64_t>(bytes.size));
  const QSize stored(features.width, features.height);
  QImage pixels = RecycledPicture(request.sizeFor(stored));
  const int threads = ThreadsFor(request.options);
  DecodeInto(bytes, features, threads, pixels, pixels.rect());
  return {.stored = stored, .pixels = std::move(pixels), .report = {.threads = threads}};
}

struct DemuxDeleter {
  void operator()(WebPDemuxer* demuxer) const { WebPDemuxDelete(demuxer); }
};

struct FrameIterator {
  FrameIterator() = default;
  FrameIterator(const FrameIterator&) = delete;
  FrameIterator& operator=(const FrameIterator&) = delete;
  ~FrameIterator() { WebPDemuxReleaseIterator(&iterator); }
  WebPIterator iterator{};
};

// Where a side of the frame falls in the picture scaled from the canvas.
int ScaledEdge(int edge, int picture, int canvas) {
  return static_cast<int>((std::int64_t{edge} * picture + canvas / 2) / canvas);
}

QRect ScaledFrame(const WebPIterator& frame, QSize canvas, QSize picture) {
  const int left = ScaledEdge(frame.x_offset, picture.width(), canvas.width());
  const int top = ScaledEdge(frame.y_offset, picture.height(), canvas.height());
  const int right = ScaledEdge(frame.x_offset + frame.width, picture.width(), canvas.width());
  const int bottom = ScaledEdge(frame.y_offset + frame.height, picture.height(), canvas.height());
  return QRect(left, top, right - left, bottom - top).intersected(QRect(QPoint(), picture));
}

// The first frame on a canvas that starts out transparent, composed over black; only the
// frame itself is decoded, straight to its place in the scaled picture.
DecodedPicture DecodeFirstFrame(Bytes bytes, const DecodeRequest& request) {
  const WebPData data{bytes.data, bytes.size};
  const std::unique_ptr<WebPDemuxer, DemuxDeleter> demuxer(WebPDemux(&data));
  if (demuxer == nullptr) Raise(FailureNumber::InvalidPicture);
  const QSize canvas(static_cast<int>(WebPDemuxGetI(demuxer.get(), WEBP_FF_CANVAS_WIDTH)),
                     static_cast<int>(WebPDemuxGetI(demuxer.get(), WEBP_FF_CANVAS_HEIGHT)));
  if (canvas.isEmpty() || PixelsOf(canvas.width(), canvas.height()) > kMostPicturePixels) {
    Raise(FailureNumber::InvalidPicture);
  }
  FrameIterator first;
  if (WebPDemuxGetFrame(demuxer.get(), 1, &first.iterator) == 0) {
    Raise(FailureNumber::InvalidPicture);
  }
  const Bytes frame{first.iterator.fragment.bytes, first.iterator.fragment.size};
  const WebPBitstreamFeatures features = FeaturesOf(frame);
  RequireWithinLimits(features, static_cast<std::int64_t>(bytes.size));
  if (features.width != first.iterator.width || features.height != first.iterator.height) {
    Raise(FailureNumber::InvalidPicture);
  }
  QImage pixels = RecycledPicture(request.sizeFor(canvas));
  const QRect area = ScaledFrame(first.iterator, canvas, pixels.size());
  if (area != pixels.rect()) pixels.fill(Qt::black);
  const int threads = ThreadsFor(request.options);
  if (!area.isEmpty()) DecodeInto(frame, features, threads, pixels, area);
  return {.stored = canvas, .pixels = std::move(pixels), .report = {.threads = threads}};
}

// The conversion of the colours that the file's ICCP chunk describes (sRGB without one);
// null where none is needed. The
// chunk is within the file, which the limits bound already. libwebp scales the picture as
// it decodes it, so the colours are converted at the drawn size, whatever the profile.
std::shared_ptr<const ColourConversion> ColourOf(Bytes bytes) {
  const WebPData data{bytes.data, bytes.size};
  const std::unique_ptr<WebPDemuxer, DemuxDeleter> demuxer(WebPDemux(&data));
  if (demuxer == nullptr) return nullptr;
  ColourSource source;
  WebPChunkIterator chunk{};
  if (WebPDemuxGetChunk(demuxer.get(), "ICCP", 1, &chunk) != 0) {
    if (chunk.chunk.size <= kMostColourProfileBytes) {
      source.icc.assign(chunk.chunk.bytes, chunk.chunk.bytes + chunk.chunk.size);
    }
    WebPDemuxReleaseChunkIterator(&chunk);
  }
  return ColourConversion::For(source, ColourRows::kBgrx8);
}

// The orientation of the file's Exif chunk, else 1; of that chunk only the part that
// holds the first directory is read.
int OrientationOf(Bytes bytes) {
  const WebPData data{bytes.data, bytes.size};
  const std::unique_ptr<WebPDemuxer, DemuxDeleter> demuxer(WebPDemux(&data));
  if (demuxer == nullptr) return 1;
  WebPChunkIterator chunk{};
  if (WebPDemuxGetChunk(demuxer.get(), "EXIF", 1, &chunk) == 0) return 1;
  const std::optional<int> orientation =
      ExifOrientation(chunk.chunk.bytes, std::min(chunk.chunk.size, kExifSegmentKept));
  WebPDemuxReleaseChunkIterator(&chunk);
  return orientation.value_or(1);
}

}  // namespace

std::optional<DecodedPicture> DecodeWebp(QIODevice& file, const DecodeRequest& request) {
  const QByteArray whole = WholeFile(file);
  const Bytes bytes = BytesOf(whole);
  const int orientation = OrientationOf(bytes);
  const bool turned = IsTurned(TransformationOf(orientation));
  const DecodeRequest stored{
      [&](QSize size) { return Turned(request.sizeFor(Turned(size, turned)), turned); },
      request.options};
  DecodedPicture decoded = FeaturesOf(bytes).has_animation != 0 ? DecodeFirstFrame(bytes, stored)
                                                                : DecodeStill(bytes, stored);
  decoded.orientation = orientation;
  if (const std::shared_ptr<const ColourConversion> colour = ColourOf(bytes)) {
    QImage& pixels = decoded.pixels;
    colour->ConvertPicture(pixels.bits(), pixels.bytesPerLine(), pixels.width(), pixels.height(),
                           request.options.threads);
  }
  return decoded;
}

}  // namespace vistrama
