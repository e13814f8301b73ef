#include "platform/qt/qt_picture_loader.h"

#include <QImageReader>
#include <utility>

#include "platform/host_paths.h"
#include "platform/pictures/picture_loading.h"
#include "platform/posix/heap.h"
#include "platform/qt/qt_picture.h"
#include "runtime/failure.h"

namespace vistrama {
namespace {

// Qt's allocation limit for the pixels that its own readers decode, which Qt counts at 4
// bytes a pixel: 8000 x 6000 pixels need 183 MiB.
constexpr int kAllocationLimitMiB = 192;

}  // namespace

QtPictureLoader::QtPictureLoader(const Screen& screen) : QtPictureLoader(TwipsOf(screen), {}) {}

QtPictureLoader::QtPictureLoader(QSize screenPixels, const DecodeOptions& options)
    : QtPictureLoader(ScreenOfPixels(screenPixels), options) {}

QtPictureLoader::QtPictureLoader(ScreenTwips screen, const DecodeOptions& options)
    : screen_(screen), options_(options) {
  QImageReader::setAllocationLimit(kAllocationLimitMiB);
  KeepLargeBlocks();
}

std::shared_ptr<const Picture> QtPictureLoader::LoadPicture(const std::string& path) {
  return Decode(path, options_.threads).picture;
}

PictureSource::Decoded QtPictureLoader::Decode(const std::string& path, int threads) {
  try {
    DecodeOptions options = options_;
    options.threads = threads;
    LoadedPicture loaded = LoadPictureFile(
        ToHostPath(path), [this](QSize natural) { return DrawnPictureSize(natural, screen_); },
        options);
    const auto bytes = static_cast<std::size_t>(loaded.pixels.sizeInBytes());
    return {std::make_shared<const QtPicture>(loaded.natural, std::move(loaded.pixels)),
            loaded.identity, bytes};
  } catch (...) {
    throw CurrentFailure();
  }
}

// A path that no longer leads to a file has no identity; the load that follows says why.
std::optional<FileIdentity> QtPictureLoader::IdentityNow(const std::string& path) {
  try {
    return FileIdentityOfPath(ToHostPath(path));
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace vistrama
