#pragma once

#include <QIODevice>
#include <QtGlobal>
#include <cstdint>
#include <vector>

namespace vistrama {

// What the markers of a JPEG file tell before it is decoded.
struct JpegLayout {
  // The markers run from start of image to end of image: the file is not cut short.
  bool complete = false;
  // The memory the decoder holds for the DCT coefficients of the whole picture, which it
  // must do for a progressive picture or one whose colours come in separate scans; 0 for a
  // picture decoded a row of blocks at a time.
  qint64 coefficientBytes = 0;
};

// Follows the markers of a JPEG stream fed to it in pieces of any size: it skips the
// segments and the entropy-coded data, and reads only the frame and scan headers.
class JpegLayoutReader {
 public:
  void Feed(const uchar* data, qsizetype size);
  bool Finished() const { return state_ == State::Finished; }
  JpegLayout Layout() const;

 private:
  enum class State {
    Marker,
    MarkerCode,
    LengthHigh,
    LengthLow,
    Segment,
    Entropy,
    EntropyMarker,
    Finished
  };
  struct Component {
    int horizontal = 1;
    int vertical = 1;
  };

  const uchar* Step(const uchar* next, const uchar* end);
  void BeginSegmentOrStop(uchar code);
  void EndSegment();
  void ReadFrameHeader();

  State state_ = State::Marker;
  uchar code_ = 0;
  int remaining_ = 0;
  std::vector<uchar> segment_;
  bool complete_ = false;
  bool progressive_ = false;
  bool scanSeen_ = false;
  bool separateScans_ = false;
  int width_ = 0;
  int height_ = 0;
  std::vector<Component> components_;
};

// Reads the whole device through a JpegLayoutReader and puts the device back at its start.
JpegLayout ReadJpegLayout(QIODevice& device);

}  // namespace vistrama
