#pragma once

#include <QSize>
#include <memory>
#include <string>

#include "platform/common/prepared_pictures.h"
#include "platform/pictures/picture_decoder.h"
#include "platform/qt/qt_drawn_size.h"
#include "platform/window_system.h"

namespace vistrama {

// Loads pictures through the pictures' loading road (platform/pictures/picture_loading.h)
// at the very size the show will draw them on this screen. A picture is read from its
// file at every call; nothing is cached. As a picture source it serves the prepared
// pictures (platform/common/prepared_pictures.h) from any thread.
class QtPictureLoader final : public PictureLoader, public PictureSource {
 public:
  // For the screen as the show measures it. Sets the process-wide allocation limit of
  // Qt's image readers, and keeps the heap's large blocks for the next picture.
  explicit QtPictureLoader(const Screen& screen);
  // For a screen of `screenPixels` at 15 twips a pixel, decoding as `options` say.
  explicit QtPictureLoader(QSize screenPixels, const DecodeOptions& options = {});

  // Raises File not found, Path not found, Permission denied or Path/File access error
  // for a file that cannot be opened, and Invalid picture for one that holds no picture
  // that can be read, is cut short, or would need more memory than a picture may take.
  std::shared_ptr<const Picture> LoadPicture(const std::string& path) override;

  Decoded Decode(const std::string& path, int threads) override;
  std::optional<FileIdentity> IdentityNow(const std::string& path) override;

 private:
  QtPictureLoader(ScreenTwips screen, const DecodeOptions& options);

  ScreenTwips screen_;
  DecodeOptions options_;
};

}  // namespace vistrama
