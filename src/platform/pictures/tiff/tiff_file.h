#pragma once

#include <tiffio.h>

#include <QIODevice>
#include <cstdint>

#include "platform/pictures/tiff/tiff_source.h"

namespace vistrama {

// A TIFF file opened with libtiff over a device, reading only, with libtiff's messages
// kept quiet (a hostile file would fill the log) and no single allocation of libtiff's
// beyond the decoder's working memory. Raises Invalid picture when libtiff cannot read
// the first directory.
class TiffFile {
 public:
  explicit TiffFile(QIODevice& file);
  // A further handle over the same bytes, reading from a position of its own, so that it
  // may decode on another thread beside the first; libtiff allocates at most `mostBytes`
  // at once for it. `source` must outlive the handle.
  TiffFile(const TiffSource& source, std::int64_t mostBytes);
  ~TiffFile();
  TiffFile(const TiffFile&) = delete;
  TiffFile& operator=(const TiffFile&) = delete;

  TIFF* Handle() const { return tiff_; }

  // Where a handle over a source reads next.
  struct Cursor {
    const TiffSource* source;
    std::int64_t position;
  };

 private:
  Cursor cursor_{};
  TIFF* tiff_ = nullptr;
};

}  // namespace vistrama
