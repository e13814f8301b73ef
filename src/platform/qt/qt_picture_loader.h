#pragma once

#include <QSize>
#include <memory>
#include <string>

#include "platform/window_system.h"

namespace vistrama {

// Loads pictures with Qt's image readers (JPEG, PNG, BMP, GIF, ICO, WebP, TIFF; the
// format is told by the content, not the name), upright as their EXIF orientation says.
// A picture is decoded no larger than the show will draw it on a screen of the given
// device pixels: JPEG and PNG at that size directly (most of them with libjpeg-turbo and
// libpng, a row at a time), other formats at full size and then scaled once. A picture is
// read from its file at every call; nothing is cached.
class QtPictureLoader final : public PictureLoader {
 public:
  // Sets the process-wide allocation limit of Qt's image readers.
  explicit QtPictureLoader(QSize screenPixels);

  // Raises File not found, Path not found, Permission denied or Path/File access error
  // for a file that cannot be opened, and Invalid picture for one that holds no picture
  // Qt can read, is cut short, or would need more memory than a picture may take.
  std::shared_ptr<const Picture> LoadPicture(const std::string& path) override;

 private:
  QSize screenPixels_;
};

}  // namespace vistrama
