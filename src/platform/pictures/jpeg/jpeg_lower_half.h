#pragma once

#include <QSize>
#include <cstdint>
#include <exception>
#include <thread>

#include "platform/pictures/jpeg/jpeg_decompressor.h"
#include "platform/pictures/jpeg/jpeg_restart_split.h"
#include "platform/pictures/positioned_file.h"

namespace vistrama {

// The lower half of a picture, decoded on a thread of its own while the loader's thread
// decodes the upper half; the thread lives no longer than this object. It touches only
// the file (read at positions), the picture rows of its band and its own decoder.
class JpegLowerHalf {
 public:
  // `whole` is the size that the upper decoder decodes the whole picture at; `sink` the
  // band of picture rows (or the band's scaler) that this half fills.
  JpegLowerHalf(PositionedFile file, std::int64_t headerEnd, JDIMENSION storedHeight,
                JpegDecompressor::Scale scale, QSize whole, const JpegRestartSplit& split,
                const JpegRowSink& sink);
  // Asks the thread to stop and waits for it.
  ~JpegLowerHalf() = default;
  JpegLowerHalf(const JpegLowerHalf&) = delete;
  JpegLowerHalf& operator=(const JpegLowerHalf&) = delete;

  // Waits for the thread. True when it delivered all its rows without a warning; false
  // when the upper decoder must decode the rest itself (the data after the split is
  // damaged or cut short, or the file is not laid out as its header says). Anything
  // else that went wrong on the thread is raised here.
  bool Delivered();

 private:
  void Run(const std::stop_token& stop);

  PositionedFile file_;
  std::int64_t headerEnd_;
  JDIMENSION storedHeight_;
  JpegDecompressor::Scale scale_;
  QSize whole_;
  JpegRestartSplit split_;
  JpegRowSink sink_;
  bool delivered_ = false;
  std::exception_ptr thrown_;
  // Last, so that the thread starts once everything it reads exists.
  std::jthread thread_;
};

}  // namespace vistrama
