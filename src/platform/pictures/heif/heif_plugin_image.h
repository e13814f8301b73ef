#pragma once

#include <libheif/heif.h>
#include <libheif/heif_plugin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

#include "platform/pictures/heif/bmff_boxes.h"
#include "platform/pictures/heif/heif_limits.h"

namespace vistrama {

// One plane of a decoded frame as a codec hands it out.
struct CodecPlane {
  const std::uint8_t* rows = nullptr;
  std::ptrdiff_t stride = 0;  // bytes from one row to the next
  int width = 0;
  int height = 0;
  int bits = 8;  // a sample; two bytes a sample past 8
};

// The colour description a stream carries (ITU-T H.273 code points).
struct CodecColour {
  int primaries = 2;
  int transfer = 2;
  int matrix = 2;
  bool fullRange = false;
};

// A libheif error whose message outlives it (libheif keeps the pointer).
heif_error HeifFailure(heif_error_code code, heif_suberror_code subcode, const char* message);

// The priority our decoders claim for their formats: libheif's built-in decoders claim
// 100, and more for the one it prefers among several of a format, so that in a context
// that has ours, ours take every item of their formats.
constexpr int kOwnDecoderPriority = 1000;

// The frames our decoders delivered to one decode, whichever threads libheif decoded
// them on: how many, and their sizes, each size once.
class DeliveredFrames {
 public:
  void Add(int width, int height);
  std::int64_t Count() const;
  std::vector<std::pair<int, int>> Sizes() const;

 private:
  mutable std::mutex mutex_;
  std::int64_t count_ = 0;
  std::vector<std::pair<int, int>> sizes_;
};

// What the decode that our decoders are lent to gives each of them: the threads a codec
// may use, the calling one among them, and where the frames delivered to it are noted.
struct CodecTerms {
  int threads = 1;
  DeliveredFrames* delivered = nullptr;
  // The sizes the decode's items declare; empty: any.
  std::span<const DeclaredSize> declared = {};
};

// What a decoder of ours holds between libheif's calls: its copy of the coded stream that
// libheif pushes (libheif need not keep it), whether strict decoding was asked for, and
// the terms of the decode it works for.
struct CodedStream {
  std::vector<std::uint8_t> bytes;
  bool strict = false;
  CodecTerms terms = {};

  // Whether a frame has a size its item declares: libheif lays a grid's tiles out by the
  // declared size, and tiles of another size would be pasted over each other, from
  // several threads at once.
  bool AsDeclared(const heif_image& frame) const {
    const DeclaredSize size{
        static_cast<std::uint32_t>(heif_image_get_width(&frame, heif_channel_Y)),
        static_cast<std::uint32_t>(heif_image_get_height(&frame, heif_channel_Y))};
    return terms.declared.empty() ||
           std::find(terms.declared.begin(), terms.declared.end(), size) != terms.declared.end();
  }

  // The most pixels a frame may be coded at: those of the largest size the decode's
  // items declare, its sides rounded up to the largest coding block, and never more than
  // any codec may allocate.
  std::int64_t MostFramePixels() const {
    if (terms.declared.empty()) return kMostCodecFramePixels;
    std::int64_t most = 0;
    for (const DeclaredSize& size : terms.declared) {
      const auto rounded = [](std::int64_t side) { return (side + 63) / 64 * 64; };
      most = std::max(most, rounded(size.width) * rounded(size.height));
    }
    return std::min(most, kMostCodecFramePixels);
  }

  // A frame went back to libheif.
  void Delivered(const heif_image& frame) const {
    terms.delivered->Add(heif_image_get_width(&frame, heif_channel_Y),
                         heif_image_get_height(&frame, heif_channel_Y));
  }
};

// The frame in `out` is given back to libheif only where its size is one its item
// declares; otherwise it is freed and the decode refused.
heif_error DeliveredAsDeclared(const CodedStream& stream, heif_error decoded, heif_image** out);

// The calls of libheif's decoder interface that our decoders share, over a CodedStream.
heif_error NewCodedStream(void** decoder, const CodecTerms& terms);
void FreeCodedStream(void* decoder);
void SetStrictDecoding(void* decoder, int flag);
heif_error PushCodedData(void* decoder, const void* data, std::size_t size);

// One of our decoders as libheif's interface describes it: the shared calls above, with
// the decoder's own name, format test, making (a NewCodedStream with the terms of one
// decode), decoding and identifier.
heif_decoder_plugin OwnDecoderPlugin(const char* (*name)(),
                                     int (*supports)(heif_compression_format),
                                     heif_error (*make)(void**),
                                     heif_error (*decode)(void*, heif_image**), const char* id);

// A new libheif picture holding copies of a codec's planes: one (luma) for
// heif_chroma_monochrome, three (Y, Cb, Cr) otherwise, with the stream's colour
// description.
heif_error CopiedPlanarImage(heif_chroma chroma, const CodecPlane* planes,
                             const CodecColour& colour, heif_image** out);

}  // namespace vistrama
