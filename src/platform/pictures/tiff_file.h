#pragma once

#include <tiffio.h>

#include <QIODevice>

namespace vistrama {

// A TIFF file opened with libtiff over a device, reading only, with libtiff's messages
// kept quiet (a hostile file would fill the log) and no single allocation of libtiff's
// beyond the decoder's working memory. Raises Invalid picture when libtiff cannot read
// the first directory.
class TiffFile {
 public:
  explicit TiffFile(QIODevice& file);
  ~TiffFile();
  TiffFile(const TiffFile&) = delete;
  TiffFile& operator=(const TiffFile&) = delete;

  TIFF* Handle() const { return tiff_; }

 private:
  TIFF* tiff_ = nullptr;
};

}  // namespace vistrama
