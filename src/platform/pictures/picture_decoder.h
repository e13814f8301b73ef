#pragma once

#include <QIODevice>
#include <QImage>
#include <QSize>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/physical_memory.h"

namespace vistrama {

// How the picture data of a PNG is inflated: the fastest way for its size, or one way
// named outright, for the benchmarks and for comparing their pixels.
enum class PngInflation { kFastest, kLibpngAlone, kRing, kWhole };

// How a decoder may work. The defaults are the show's; the others are for the tests that
// compare the ways of decoding and for the benchmarks that measure them.
struct DecodeOptions {
  // The threads one picture may use, the loading thread among them; 1: that one alone. A
  // decoder chooses its ways as on a machine of no more cores than that, and never uses
  // more threads than it would of itself.
  int threads = 2;
  // A way other than kFastest is taken as it is named, whatever `threads` says.
  PngInflation pngInflation = PngInflation::kFastest;
  // The decoded bytes that a thread of a TIFF takes at least at a time.
  std::uint64_t tiffLeastBandBytes = std::uint64_t{256} << 10;
  // The show's own HEVC and AV1 decoders, else libheif's built-in ones.
  bool ownHeifDecoders = true;
  // The machine's physical memory, of which a decoder that holds a whole picture may take
  // its share (WholePictureBudget): this machine's, or a smaller one named by a test.
  std::int64_t physicalMemoryBytes = PhysicalMemoryBytes();
};

// What ran, for the tests and the benchmarks.
struct DecodeReport {
  // The threads that decoded: those the decoder shared the picture among, or those it let
  // its format's library use.
  int threads = 1;
  bool jpegInHalves = false;
  // The way a PNG's data was actually inflated; kFastest for any other picture.
  PngInflation pngInflation = PngInflation::kFastest;
  // The frames the show's own HEVC and AV1 decoders delivered.
  std::int64_t ownHeifFrames = 0;
  // A JPEG XL that holds a JPEG losslessly was shown by decoding that JPEG, rebuilt.
  bool jxlAsJpeg = false;
  // A HEIF or AVIF picture went the show's own road, converted a row at a time, rather
  // than libheif's whole-picture decode.
  bool heifRows = false;
};

// What a decoder gives back: the picture's stored size (before any turn), its pixels at
// the size that was asked for, and the orientation that the picture carries, as EXIF
// numbers it (1 to 8): from its Exif data, or the format's own tag. 1 where it has none,
// or where the decoder has turned the picture upright itself (its stored size is then
// the upright size).
struct DecodedPicture {
  QSize stored;
  QImage pixels;
  int orientation = 1;
  DecodeReport report = {};
};

// For a picture's stored size, the size to decode it at, in the stored orientation and
// never larger than the stored size on either side: the size the picture will be drawn
// at, so that the drawn picture needs no further scaling. A decoder that reads the
// orientation itself asks with the sides of a turned picture swapped and swaps the
// answer back, so that the loader need not know the orientation before decoding.
using DecodeSizeFor = std::function<QSize(QSize stored)>;

// What a decoder is asked: the size to decode at, and how it may work.
struct DecodeRequest {
  DecodeSizeFor sizeFor = {};
  DecodeOptions options = {};
};

// A decoder reads one format from the start of `file` with that format's own library. It
// checks the values the library itself reads against the picture limits before anything
// of picture size is allocated, and decodes straight to request.sizeFor(stored) as
// QImage::Format_RGB32, transparency composed over the black background. It raises
// Invalid picture for a picture that is damaged or over the limits. A decoder that hands
// the picture to another passes the request on and gives back the other's report.
using PictureDecoder = std::optional<DecodedPicture> (*)(QIODevice& file,
                                                         const DecodeRequest& request);

}  // namespace vistrama
