#pragma once

// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <QIODevice>
#include <cstdint>
#include <vector>

#include "platform/pictures/jpeg/jpeg_restart_split.h"
#include "platform/pictures/positioned_file.h"

namespace vistrama {

// Hands libjpeg a device in pieces from where it stands. A file that ends before its
// end-of-image marker is cut short, and refused: libjpeg's own readers would show the
// missing part grey.
class JpegFileSource {
 public:
  explicit JpegFileSource(QIODevice& file);
  JpegFileSource(const JpegFileSource&) = delete;
  JpegFileSource& operator=(const JpegFileSource&) = delete;

  jpeg_source_mgr& Manager() { return manager_; }
  // The file position of the next byte that libjpeg reads.
  std::int64_t Position() const;

 private:
  static boolean Fill(j_decompress_ptr info);

  jpeg_source_mgr manager_{};
  QIODevice* file_;
  std::vector<JOCTET> piece_;
};

// Hands libjpeg the splice of a file (its headers with the frame's height replaced, then
// the scan's data from a restart marker on), read at positions from any thread. It ends
// as JpegFileSource does.
class JpegSplicedSource {
 public:
  JpegSplicedSource(const PositionedFile& file, const JpegSplice& splice);
  JpegSplicedSource(const JpegSplicedSource&) = delete;
  JpegSplicedSource& operator=(const JpegSplicedSource&) = delete;

  jpeg_source_mgr& Manager() { return manager_; }

 private:
  static boolean Fill(j_decompress_ptr info);
  static void Skip(j_decompress_ptr info, long count);

  jpeg_source_mgr manager_{};
  const PositionedFile* file_;
  JpegSplice splice_;
  // The position in the splice of the byte after those handed over.
  std::int64_t next_ = 0;
  std::vector<JOCTET> piece_;
};

}  // namespace vistrama
