#include "platform/pictures/raw_decoder.h"

#include <exiv2/exiv2.hpp>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "platform/picture_limits.h"
#include "platform/pictures/jpeg/jpeg_decoder.h"
#include "platform/pictures/orientation.h"
#include "platform/pictures/tiff/tiff_decoder.h"
#include "runtime/failure.h"

namespace vistrama {
namespace {

// RAW files of today's cameras take 20 to 120 MB; Exiv2 maps the file and reads its
// directories, and only the chosen preview is copied out of it.
constexpr qint64 kMostFileBytes = qint64{1} << 30;
constexpr std::uint32_t kMostPreviewBytes = std::uint32_t{64} << 20;

// The largest JPEG preview within the bound, if any.
std::optional<Exiv2::PreviewProperties> LargestJpegPreview(const Exiv2::PreviewManager& previews) {
  std::optional<Exiv2::PreviewProperties> largest;
  for (const Exiv2::PreviewProperties& preview : previews.getPreviewProperties()) {
    if (preview.mimeType_ != "image/jpeg" || preview.size_ > kMostPreviewBytes) continue;
    if (!largest || std::uint64_t{preview.width_} * preview.height_ >=
                        std::uint64_t{largest->width_} * largest->height_) {
      largest = preview;
    }
  }
  return largest;
}

int OrientationOf(const Exiv2::ExifData& exif) {
  const auto found = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
  if (found == exif.end() || found->count() == 0) return 1;
  return static_cast<int>(found->toLong());
}

// The picture that `decode` makes of `source`, turned upright as `transformation` says,
// decoded at the size that its upright form is drawn at.
DecodedPicture UprightFrom(PictureDecoder decode, QIODevice& source,
                           QImageIOHandler::Transformations transformation,
                           const DecodeRequest& request) {
  const bool turned = IsTurned(transformation);
  const DecodeRequest inner{
      [&](QSize stored) { return Turned(request.sizeFor(Turned(stored, turned)), turned); },
      request.options};
  std::optional<DecodedPicture> decoded = decode(source, inner);
  if (!decoded) Raise(FailureNumber::InvalidPicture);
  return {.stored = Turned(decoded->stored, turned),
          .pixels = Upright(std::move(decoded->pixels), transformation),
          .report = decoded->report};
}

struct Preview {
  QByteArray jpeg;
  int orientation = 1;
};

// The preview and the orientation, as Exiv2 reads them from the open file.
Preview PreviewOf(QFile& file) {
  Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
  // CR3 is an ISO base media file, which Exiv2 reads only when asked to.
  Exiv2::enableBMFF(true);
  try {
    const std::string path = "/proc/self/fd/" + std::to_string(file.handle());
    const auto image = Exiv2::ImageFactory::open(path, false);
    if (image.get() == nullptr) return {};
    image->readMetadata();
    const Exiv2::PreviewManager previews(*image);
    const std::optional<Exiv2::PreviewProperties> largest = LargestJpegPreview(previews);
    Preview preview{{}, OrientationOf(image->exifData())};
    if (largest) {
      const Exiv2::PreviewImage jpeg = previews.getPreviewImage(*largest);
      preview.jpeg = QByteArray(reinterpret_cast<const char*>(jpeg.pData()),
                                static_cast<qsizetype>(jpeg.size()));
    }
    return preview;
  } catch (const std::exception&) {
    // Exiv2 answers a damaged directory with its own errors, and also with the standard
    // library's (out_of_range from a checked index, bad_alloc from a size it believed).
    Raise(FailureNumber::InvalidPicture);
  }
}

}  // namespace

std::optional<DecodedPicture> DecodeCameraRaw(QIODevice& file, const DecodeRequest& request) {
  auto* const opened = qobject_cast<QFile*>(&file);
  if (opened == nullptr || opened->handle() < 0 || file.size() > kMostFileBytes) {
    Raise(FailureNumber::InvalidPicture);
  }
  const Preview preview = PreviewOf(*opened);
  const QImageIOHandler::Transformations transformation = TransformationOf(preview.orientation);
  if (preview.jpeg.isEmpty()) {
    if (!file.seek(0) || !(file.peek(2) == "II" || file.peek(2) == "MM"))
      Raise(FailureNumber::InvalidPicture);
    // The TIFF decoder reads the orientation tag itself, the very value Exiv2 gave, and
    // asks for the size of the turned picture.
    std::optional<DecodedPicture> decoded = DecodeTiff(file, request);
    if (!decoded) Raise(FailureNumber::InvalidPicture);
    const QImageIOHandler::Transformations turn = TransformationOf(decoded->orientation);
    return DecodedPicture{.stored = Turned(decoded->stored, IsTurned(turn)),
                          .pixels = Upright(std::move(decoded->pixels), turn),
                          .report = decoded->report};
  }
  QBuffer jpeg;
  jpeg.setData(preview.jpeg);
  jpeg.open(QIODevice::ReadOnly);
  return UprightFrom(DecodeJpeg, jpeg, transformation, request);
}

}  // namespace vistrama
