#pragma once

#include <memory>
#include <string>
#include <thread>

#include "platform/common/drawn_size.h"
#include "platform/common/prepared_pictures.h"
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
// format against the decoder working memory. Needs COM on the thread that makes it; as a
// picture source it serves the prepared pictures (platform/common/prepared_pictures.h)
// from any thread, each other thread with COM and a WIC factory of its own.
class WicPictureLoader final : public PictureLoader, public PictureSource {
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

  Decoded Decode(const std::string& path, int threads) override;
  std::optional<FileIdentity> IdentityNow(const std::string& path) override;

 private:
  IWICImagingFactory* FactoryOfThisThread() const;

  ScreenTwips screen_;
  IWICImagingFactory* factory_ = nullptr;
  std::thread::id owner_ = std::this_thread::get_id();
};

}  // namespace vistrama
