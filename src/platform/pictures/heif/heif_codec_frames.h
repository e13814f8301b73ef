#pragma once

#include <QByteArrayView>
#include <cstdint>
#include <memory>

#include "platform/pictures/heif/ycbcr_rows.h"

namespace vistrama {

// The show's own HEVC (libde265) and AV1 (dav1d) decoders, used straight, without libheif:
// each decodes the one picture of an item after another, reusing its context, and lends
// out the decoded frame's planes until it decodes the next.

// A decoded frame: its size, its planes and the colour its stream declares (H.273 code
// points as the stream gives them).
struct CodecFrame {
  int width = 0;
  int height = 0;
  YcbcrPlanes planes;
  int primaries = 2;
  int matrix = 2;
  bool fullRange = false;
};

class FrameDecoder {
 public:
  virtual ~FrameDecoder() = default;

  // Decodes the picture of one item: `headers` (the configuration box's units, as
  // heif_properties.h gives them) and then `stream` (the item's bytes). The frame's planes
  // stay valid until the next Decode. Raises Invalid picture for a damaged stream, one that
  // yields no picture, or one that announces or asks for a frame of more than the most
  // pixels it was made with.
  virtual CodecFrame Decode(QByteArrayView headers, QByteArrayView stream) = 0;

  // The frames it has decoded.
  std::int64_t Frames() const { return frames_; }

 protected:
  std::int64_t frames_ = 0;
};

// HEVC, the units of the headers and the stream each after a 4-byte big-endian length,
// decoded on `threads` threads (the calling one among them) for a stream coded in rows
// that can go side by side.
std::unique_ptr<FrameDecoder> NewHevcFrameDecoder(int threads, std::int64_t mostPixels);

// AV1, on `threads` threads.
std::unique_ptr<FrameDecoder> NewAv1FrameDecoder(int threads, std::int64_t mostPixels);

}  // namespace vistrama
