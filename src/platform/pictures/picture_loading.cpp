#include "platform/pictures/picture_loading.h"

#include <QFile>
#include <QImageReader>
#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/picture_limits.h"
#include "platform/pictures/decoder_table.h"
#include "platform/pictures/file.h"
#include "platform/pictures/orientation.h"
#include "platform/pictures/picture_formats.h"
#include "platform/pictures/scaling.h"
#include "runtime/failure.h"

namespace vistrama {
namespace {

[[noreturn]] void RaiseInvalidPicture() {
  Raise(FailureNumber::InvalidPicture);
}

void RequirePlausibleSize(QSize size) {
  if (size.width() <= 0 || size.height() <= 0 ||
      qint64{size.width()} * size.height() > kMostPicturePixels) {
    RaiseInvalidPicture();
  }
}

// The drawn size in the stored orientation. A side that the show draws zero pixels wide
// (a strip far longer than the screen) is decoded one pixel wide: nothing of it is drawn.
QSize StoredDecodeSize(QSize natural, bool turned, const DrawnSizeRule& drawnSize) {
  const QSize drawn = drawnSize(natural);
  return Turned(QSize(std::max(1, drawn.width()), std::max(1, drawn.height())), turned);
}

// Pixels are decoded at the size they are drawn at, and turned upright once they are
// that small. A picture that the show draws larger than it is (a square one that is
// fitted to the screen's width) is decoded whole and scaled up once.
LoadedPicture Finish(QImage stored, QSize natural, QImageIOHandler::Transformations transformation,
                     const DrawnSizeRule& drawnSize) {
  const QSize size = StoredDecodeSize(natural, IsTurned(transformation), drawnSize);
  return {natural, Upright(ScaledForScreen(std::move(stored), size), transformation)};
}

// A decoder of the show's own gives the orientation it read with the stored picture: it
// asks for the stored size of the drawn picture as if upright, swapping the sides itself
// where it knows the picture stands on its side.
LoadedPicture DecodeOwn(QIODevice& file, PictureDecoder decode, const DrawnSizeRule& drawnSize,
                        const DecodeOptions& options) {
  const DecodeRequest request{[&drawnSize](QSize stored) {
                                RequirePlausibleSize(stored);
                                return StoredDecodeSize(stored, false, drawnSize).boundedTo(stored);
                              },
                              options};
  std::optional<DecodedPicture> decoded = decode(file, request);
  if (!decoded) RaiseInvalidPicture();
  const QImageIOHandler::Transformations transformation = TransformationOf(decoded->orientation);
  LoadedPicture loaded =
      Finish(std::move(decoded->pixels), Turned(decoded->stored, IsTurned(transformation)),
             transformation, drawnSize);
  loaded.report = decoded->report;
  return loaded;
}

// Qt's reader of the named format, under Qt's own allocation limit; the orientation comes
// from the same reader.
LoadedPicture DecodeWithQt(QIODevice& file, std::string_view format,
                           const DrawnSizeRule& drawnSize) {
  QImageReader reader(&file, QByteArray(format.data(), static_cast<qsizetype>(format.size())));
  reader.setDecideFormatFromContent(false);
  reader.setAutoTransform(false);
  if (reader.size().isValid()) RequirePlausibleSize(reader.size());
  const QImageIOHandler::Transformations transformation = reader.transformation();
  QImage stored = reader.read();
  if (stored.isNull()) RaiseInvalidPicture();
  RequirePlausibleSize(stored.size());
  const QSize natural = Turned(stored.size(), IsTurned(transformation));
  return Finish(std::move(stored), natural, transformation, drawnSize);
}

}  // namespace

LoadedPicture LoadPictureFile(const std::string& hostPath, const DrawnSizeRule& drawnSize,
                              const DecodeOptions& options) {
  const std::unique_ptr<QFile> file = OpenPictureFile(hostPath);
  const std::optional<FileIdentity> identity = FileIdentityOfHandle(file->handle());
  if (file->size() == 0) RaiseInvalidPicture();
  // Content of no format in the list is no picture, however lax one of Qt's readers might
  // be about it.
  const QByteArray head = file->peek(static_cast<qint64>(kHeadBytes));
  const PictureFormat* format =
      PictureFormatOf(std::string_view(head.constData(), static_cast<std::size_t>(head.size())));
  if (format == nullptr) RaiseInvalidPicture();
  const FormatDecoder* decoder = DecoderOf(*format);
  LoadedPicture loaded = decoder != nullptr ? DecodeOwn(*file, decoder->decode, drawnSize, options)
                                            : DecodeWithQt(*file, format->name, drawnSize);
  loaded.identity = identity;
  return loaded;
}

}  // namespace vistrama
