#include "platform/qt/qt_picture_loader.h"

#include <QFile>
#include <QImageReader>
#include <algorithm>
#include <optional>
#include <utility>

#include "platform/host_paths.h"
#include "platform/picture_limits.h"
#include "platform/pictures/decoder_table.h"
#include "platform/pictures/file.h"
#include "platform/pictures/orientation.h"
#include "platform/pictures/scaling.h"
#include "platform/posix/heap.h"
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

// Pixels are decoded at the size they are drawn at, and turned upright once they are
// that small. A picture that the show draws larger than it is (a square one that is
// fitted to the screen's width) is decoded whole and scaled up once.
class PictureReading {
 public:
  PictureReading(QIODevice& file, const PictureFormat* format, const ScreenTwips& screen)
      : file_(file),
        decode_(format != nullptr ? format->decode : nullptr),
        format_(format != nullptr ? format->name : ""),
        screen_(screen) {
    // Qt's JPEG reader would keep every marker segment of the file to find the
    // orientation: formats that read it themselves are not asked through Qt.
    if (format == nullptr || !format->upright) {
      QImageReader reader(&file_, format_);
      reader.setDecideFormatFromContent(format_.isEmpty());
      transformation_ = reader.transformation();
    }
    if (!file_.seek(0)) RaiseInvalidPicture();
  }

  std::shared_ptr<const QtPicture> Decode() {
    if (const PictureDecoder decode = decode_) {
      const DecodeRequest request{[this](QSize stored) {
        RequirePlausibleSize(stored);
        return StoredDecodeSize(Turned(stored, turned())).boundedTo(stored);
      }};
      if (std::optional<DecodedPicture> decoded = decode(file_, request)) {
        if (decoded->orientation) transformation_ = TransformationOf(*decoded->orientation);
        return Finish(std::move(decoded->pixels), Turned(decoded->stored, turned()));
      }
    }
    return DecodeWithQt();
  }

 private:
  bool turned() const { return IsTurned(transformation_); }

  // The drawn size in the stored orientation. A side that the show draws zero pixels
  // wide (a strip far longer than the screen) is decoded one pixel wide: nothing of it
  // is drawn.
  QSize StoredDecodeSize(QSize natural) const {
    const QSize drawn = DrawnPictureSize(natural, screen_);
    return Turned(QSize(std::max(1, drawn.width()), std::max(1, drawn.height())), turned());
  }

  std::shared_ptr<const QtPicture> DecodeWithQt() {
    QImageReader reader(&file_, format_);
    reader.setDecideFormatFromContent(format_.isEmpty());
    reader.setAutoTransform(false);
    // Drawings reach Qt's SVG reader only through the table's bounded decoder.
    if (reader.format().startsWith("svg")) RaiseInvalidPicture();
    if (reader.size().isValid()) RequirePlausibleSize(reader.size());
    QImage stored = reader.read();
    if (stored.isNull()) RaiseInvalidPicture();
    RequirePlausibleSize(stored.size());
    const QSize natural = Turned(stored.size(), turned());
    return Finish(std::move(stored), natural);
  }

  std::shared_ptr<const QtPicture> Finish(QImage stored, QSize natural) {
    QImage pixels =
        Upright(ScaledForScreen(std::move(stored), StoredDecodeSize(natural)), transformation_);
    return std::make_shared<const QtPicture>(natural, std::move(pixels));
  }

  QIODevice& file_;
  PictureDecoder decode_;
  QByteArray format_;
  const ScreenTwips& screen_;
  QImageIOHandler::Transformations transformation_ = QImageIOHandler::TransformationNone;
};

std::shared_ptr<const QtPicture> LoadFromHost(const std::string& hostPath,
                                              const ScreenTwips& screen) {
  const std::unique_ptr<QFile> file = OpenPictureFile(hostPath);
  if (file->size() == 0) RaiseInvalidPicture();
  return PictureReading(*file, PictureFormatOf(*file), screen).Decode();
}

}  // namespace

QtPictureLoader::QtPictureLoader(const Screen& screen) : QtPictureLoader(TwipsOf(screen)) {}

QtPictureLoader::QtPictureLoader(QSize screenPixels)
    : QtPictureLoader(ScreenOfPixels(screenPixels)) {}

QtPictureLoader::QtPictureLoader(ScreenTwips screen) : screen_(screen) {
  QImageReader::setAllocationLimit(kAllocationLimitMiB);
  KeepLargeBlocks();
}

std::shared_ptr<const Picture> QtPictureLoader::LoadPicture(const std::string& path) {
  try {
    return LoadFromHost(ToHostPath(path), screen_);
  } catch (...) {
    throw CurrentFailure();
  }
}

}  // namespace vistrama
