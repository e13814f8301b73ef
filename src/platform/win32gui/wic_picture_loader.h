#pragma once

#include <memory>
#include <string>

#include "platform/common/drawn_size.h"
#include "platform/window_system.h"

struct IWICImagingFactory;

namespace vistrama {

// Loads pictures with the Windows Imaging Component (JPEG, PNG, BMP, GIF's first frame,
// ICO, TIFF, and whatever codecs the system adds, HEIF, AVIF, JPEG XL and camera RAW
// among them; the format is told by the content), upright as their EXIF orientation
// says. A picture is decoded at exactly the size the show draws it on `screen`: at a
// reduced size where the codec offers one, then scaled once, smoothly, band by band. A
// picture is read from its file at every call; nothing is cached. The limits of every
// decoder hold: its pixels, and the whole frame that a codec may keep in its own pixel
// format against the decoder working memory. Needs COM on the calling thread.
class WicPictureLoader final : public PictureLoader {
 public:
  explicit WicPictureLoader(const ScreenTwips& screen);
  ~WicPictureLoader() override;
  WicPictureLoader(const WicPictureLoader&) = delete;
  WicPictureLoader& operator=(const WicPictureLoader&) = delete;

  // Raises File not found, Path not found, Permission denied, Bad file name or number or
  // Path/File access error for a file that cannot be opened, and Invalid picture for
  // one that holds no picture WIC can read (no codec for its format on this system) or
  // is larger than a picture may be.
  std::shared_ptr<const Picture> LoadPicture(const std::string& path) override;

 private:
  ScreenTwips screen_;
  IWICImagingFactory* factory_ = nullptr;
};

}  // namespace vistrama
