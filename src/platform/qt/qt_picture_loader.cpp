#include "platform/qt/qt_picture_loader.h"

#include <QFile>
#include <QImageReader>
#include <optional>
#include <utility>

#include "platform/host_paths.h"
#include "platform/pictures/file.h"
#include "platform/pictures/fit.h"
#include "platform/pictures/format.h"
#include "platform/pictures/jpeg_decoder.h"
#include "platform/pictures/jpeg_layout.h"
#include "platform/pictures/limits.h"
#include "platform/pictures/orientation.h"
#include "platform/pictures/png_decoder.h"
#include "platform/pictures/scaling.h"
#include "platform/qt/qt_picture.h"
#include "runtime/failure.h"

namespace vistrama {
namespace {

// Qt's allocation limit for the pixels that its own readers decode, which Qt counts at 4
// bytes a pixel: 8000 x 6000 pixels need 183 MiB.
constexpr int kAllocationLimitMiB = 192;

[[noreturn]] void RaiseInvalidPicture() {
  Raise(FailureNumber::InvalidPicture);
}

void RequirePlausibleSize(QSize size) {
  if (size.width() <= 0 || size.height() <= 0 ||
      qint64{size.width()} * size.height() > kMostPicturePixels) {
    RaiseInvalidPicture();
  }
}

// A JPEG that is cut short decodes without complaint, the missing part grey; its markers
// tell it, and they tell how much memory a progressive JPEG will hold.
void RequireSoundJpeg(QIODevice& file) {
  const JpegLayout layout = ReadJpegLayout(file);
  if (!layout.complete || layout.coefficientBytes > kMostDecoderBytes) RaiseInvalidPicture();
}

// Qt decodes JPEG (scaled while its blocks are decoded) and 32-bit PNG (averaged down row
// by row) straight to a smaller size, and other pictures whole.
bool DecodesScaled(QImageReader& reader) {
  if (reader.format() == "jpeg") return true;
  const QImage::Format format = reader.imageFormat();
  return reader.format() == "png" &&
         (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32);
}

// Scaling comes before the orientation is applied, so that only the small picture turns.
class PictureDecoder {
 public:
  PictureDecoder(QIODevice& file, const QByteArray& format, QSize screenPixels)
      : file_(file), reader_(&file, format), screen_(screenPixels) {
    reader_.setDecideFormatFromContent(format.isEmpty());
    reader_.setAutoTransform(false);
    transformation_ = reader_.transformation();
  }

  std::shared_ptr<const QtPicture> Decode() {
    if (reader_.format() == "jpeg" || reader_.format() == "png") {
      if (auto picture = DecodeDirect()) return picture;
    }
    if (DecodesScaled(reader_)) return DecodeScaled();
    if (reader_.size().isValid()) RequirePlausibleSize(reader_.size());
    QImage stored = Read();
    RequirePlausibleSize(stored.size());
    const QSize natural = Turned(stored.size(), IsTurned(transformation_));
    return Finish(std::move(stored), natural);
  }

 private:
  // libjpeg-turbo and libpng decode most JPEG and PNG pictures straight to the drawn size,
  // a row at a time; the others go to Qt.
  std::shared_ptr<const QtPicture> DecodeDirect() {
    const QSize stored = reader_.size();
    RequirePlausibleSize(stored);
    const QSize natural = Turned(stored, IsTurned(transformation_));
    const QSize drawn = Turned(DrawnPictureSize(natural, screen_), IsTurned(transformation_));
    std::optional<QImage> pixels =
        reader_.format() == "jpeg" ? DecodeJpegAtSize(file_, drawn) : DecodePngAtSize(file_, drawn);
    if (!pixels) return nullptr;
    return Finish(std::move(*pixels), natural);
  }

  std::shared_ptr<const QtPicture> DecodeScaled() {
    const QSize stored = reader_.size();
    RequirePlausibleSize(stored);
    const QSize natural = Turned(stored, IsTurned(transformation_));
    const QSize drawn = Turned(DrawnPictureSize(natural, screen_), IsTurned(transformation_));
    if (drawn != stored) reader_.setScaledSize(drawn);
    return Finish(Read(), natural);
  }

  QImage Read() {
    QImage stored = reader_.read();
    if (stored.isNull()) RaiseInvalidPicture();
    return stored;
  }

  std::shared_ptr<const QtPicture> Finish(QImage stored, QSize natural) {
    const QSize drawn = Turned(DrawnPictureSize(natural, screen_), IsTurned(transformation_));
    QImage pixels = Upright(ScaledForScreen(std::move(stored), drawn), transformation_);
    return std::make_shared<const QtPicture>(natural, std::move(pixels));
  }

  QIODevice& file_;
  QImageReader reader_;
  QSize screen_;
  QImageIOHandler::Transformations transformation_;
};

std::shared_ptr<const QtPicture> LoadFromHost(const std::string& hostPath, QSize screenPixels) {
  const std::unique_ptr<QFile> file = OpenPictureFile(hostPath);
  if (file->size() == 0) RaiseInvalidPicture();
  const QByteArray format = PictureFormatOf(*file);
  if (format == "jpeg") RequireSoundJpeg(*file);
  return PictureDecoder(*file, format, screenPixels).Decode();
}

}  // namespace

QtPictureLoader::QtPictureLoader(QSize screenPixels) : screenPixels_(screenPixels) {
  QImageReader::setAllocationLimit(kAllocationLimitMiB);
}

std::shared_ptr<const Picture> QtPictureLoader::LoadPicture(const std::string& path) {
  try {
    return LoadFromHost(ToHostPath(path), screenPixels_);
  } catch (...) {
    throw CurrentFailure();
  }
}

}  // namespace vistrama
