#pragma once

#include <memory>
#include <string>

#include "platform/win32/gui/picture_geometry.h"
#include "platform/window_system.h"

struct IWICImagingFactory;

namespace vistrama {

// Loads pictures with the Windows Imaging Component (JPEG, PNG, BMP, GIF's first frame,
// ICO, TIFF, and whatever codecs the system adds; the format is told by the content),
// upright as their EXIF orientation says. A picture is decoded no larger than the show
// draws it on a screen of the given pixels: at a reduced size where the codec offers
// one, then scaled once, smoothly, to the drawn size. A picture is read from its file at
// every call; nothing is cached. Needs COM on the calling thread.
class WicPictureLoader final : public PictureLoader {
 public:
  explicit WicPictureLoader(PixelSize screen);
  ~WicPictureLoader() override;
  WicPictureLoader(const WicPictureLoader&) = delete;
  WicPictureLoader& operator=(const WicPictureLoader&) = delete;

  // Raises File not found, Path not found, Permission denied, Bad file name or number or
  // Path/File access error for a file that cannot be opened, and Invalid picture for
  // one that holds no picture WIC can read or is larger than a picture may be.
  std::shared_ptr<const Picture> LoadPicture(const std::string& path) override;

 private:
  PixelSize screen_;
  IWICImagingFactory* factory_ = nullptr;
};

}  // namespace vistrama
