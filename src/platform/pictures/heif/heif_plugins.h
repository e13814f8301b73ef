#pragma once

#include <libheif/heif.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "platform/pictures/heif/heif_plugin_image.h"

namespace vistrama {

// The show's own HEVC and AV1 decoders, lent to one libheif context for its decodes: they
// decode every item of their formats there (each tile of a grid among them) ahead of
// libheif's built-in decoders, on up to `threads` threads each, and count the frames
// they deliver to it, whichever thread libheif decodes an item on. A context that is not
// lent them decodes with the built-in ones.
//
// The choice goes by context because libheif 1.15 honours the decoder that
// heif_decoding_options::decoder_id names only for an item decoded on its own: the tiles
// of a grid go to whichever decoder claims the highest priority, among those registered
// for the process and those of the context (heif_register_decoder). A decoder that
// libheif makes learns nothing of the decode it works for, so each set lent at a time is
// one of a few sets of plugins that differ only in what they make their decoders with.
class OwnHeifDecoders {
 public:
  // Waits while every set is lent to another decode.
  // `declared`, the sizes the decode's coded items declare (empty: any), outlives them.
  explicit OwnHeifDecoders(int threads, std::span<const DeclaredSize> declared = {});
  ~OwnHeifDecoders();
  OwnHeifDecoders(const OwnHeifDecoders&) = delete;
  OwnHeifDecoders& operator=(const OwnHeifDecoders&) = delete;

  // Lends them to `context`, which is to be freed before they are.
  heif_error LendTo(heif_context& context) const;

  // The frames they have delivered, and the sizes of those frames, each once.
  std::int64_t Frames() const { return delivered_.Count(); }
  std::vector<std::pair<int, int>> FrameSizes() const { return delivered_.Sizes(); }

 private:
  std::size_t set_;
  DeliveredFrames delivered_;
};

}  // namespace vistrama
