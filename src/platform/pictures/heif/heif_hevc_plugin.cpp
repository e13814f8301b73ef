#include "platform/pictures/heif/heif_hevc_plugin.h"

#include <libde265/de265.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "platform/pictures/heif/heif_hevc_sps.h"
#include "platform/pictures/heif/heif_limits.h"
#include "platform/pictures/heif/heif_plugin_image.h"

namespace vistrama {
namespace {

constexpr std::size_t kLengthBytes = 4;

struct ContextDeleter {
  void operator()(de265_decoder_context* context) const { de265_free_decoder(context); }
};

const heif_error kOk{heif_error_Ok, heif_suberror_Unspecified, "Success"};

heif_error De265Failure(de265_error error) {
  return HeifFailure(heif_error_Decoder_plugin_error, heif_suberror_Unspecified,
                     de265_get_error_text(error));
}

bool FrameTooLarge(std::int64_t width, std::int64_t height, std::int64_t mostPixels) {
  return width <= 0 || height <= 0 || width * height > mostPixels;
}

// The big-endian length in front of the unit at `at`; four bytes are there.
std::uint32_t UnitLength(const std::vector<std::uint8_t>& stream, std::size_t at) {
  return (std::uint32_t{stream[at]} << 24) | (std::uint32_t{stream[at + 1]} << 16) |
         (std::uint32_t{stream[at + 2]} << 8) | stream[at + 3];
}

const heif_error kTooLarge =
    HeifFailure(heif_error_Memory_allocation_error, heif_suberror_Security_limit_exceeded,
                "the HEVC stream's pictures are larger than allowed");

// Whether a sequence parameter set announces pictures of more than `mostPixels`: libde265
// allocates its frames of that size before anything else can refuse them.
bool AnnouncesTooLarge(const std::vector<std::uint8_t>& stream, std::int64_t mostPixels) {
  std::size_t at = 0;
  while (stream.size() - at >= kLengthBytes) {
    const std::uint32_t length = UnitLength(stream, at);
    at += kLengthBytes;
    if (length > stream.size() - at) return false;
    const std::optional<HevcCodedSize> coded = HevcSpsCodedSize(stream.data() + at, length);
    if (coded && FrameTooLarge(coded->width, coded->height, mostPixels)) return true;
    at += length;
  }
  return false;
}

// What a decode's frames are bounded by, and whether one was refused.
struct FrameBound {
  std::int64_t mostPixels = 0;
  std::atomic<bool> refused{false};
};

// libde265 takes some of its frames from here (the frame's description comes as the
// second argument). A refused frame is not an error to libde265 (it goes on without the
// step that needed it), so the refusal is noted for the decode to fail on.
de265_image_allocation boundedAllocation{
    [](de265_decoder_context* context, auto* frame, de265_image* image, void* bound) -> int {
      auto& frames = *static_cast<FrameBound*>(bound);
      if (FrameTooLarge(frame->width, frame->height, frames.mostPixels)) {
        frames.refused.store(true);
        return 0;
      }
      return de265_get_default_image_allocation_functions()->get_buffer(context, frame, image,
                                                                        nullptr);
    },
    [](de265_decoder_context* context, de265_image* image, void*) {
      de265_get_default_image_allocation_functions()->release_buffer(context, image, nullptr);
    }};

heif_error PushedUnits(de265_decoder_context* context, const std::vector<std::uint8_t>& stream) {
  std::size_t at = 0;
  while (at < stream.size()) {
    if (stream.size() - at < kLengthBytes) {
      return HeifFailure(heif_error_Invalid_input, heif_suberror_End_of_data,
                         "an HEVC unit's length is cut short");
    }
    const std::uint32_t length = UnitLength(stream, at);
    at += kLengthBytes;
    if (length > stream.size() - at || length > INT_MAX) {
      return HeifFailure(heif_error_Invalid_input, heif_suberror_End_of_data,
                         "an HEVC unit is cut short");
    }
    const de265_error error =
        de265_push_NAL(context, stream.data() + at, static_cast<int>(length), 0, nullptr);
    if (error != DE265_OK) return De265Failure(error);
    at += length;
  }
  const de265_error error = de265_flush_data(context);
  return error == DE265_OK ? kOk : De265Failure(error);
}

heif_error Converted(const de265_image& picture, heif_image** out) {
  heif_chroma chroma = heif_chroma_monochrome;
  switch (de265_get_chroma_format(&picture)) {
    case de265_chroma_mono:
      chroma = heif_chroma_monochrome;
      break;
    case de265_chroma_420:
      chroma = heif_chroma_420;
      break;
    case de265_chroma_422:
      chroma = heif_chroma_422;
      break;
    case de265_chroma_444:
      chroma = heif_chroma_444;
      break;
  }
  CodecPlane planes[3];
  const int planeCount = chroma == heif_chroma_monochrome ? 1 : 3;
  for (int channel = 0; channel < planeCount; ++channel) {
    int stride = 0;
    planes[channel].rows = de265_get_image_plane(&picture, channel, &stride);
    planes[channel].stride = stride;
    planes[channel].width = de265_get_image_width(&picture, channel);
    planes[channel].height = de265_get_image_height(&picture, channel);
    planes[channel].bits = de265_get_bits_per_pixel(&picture, channel);
  }
  const CodecColour colour{de265_get_image_colour_primaries(&picture),
                           de265_get_image_transfer_characteristics(&picture),
                           de265_get_image_matrix_coefficients(&picture),
                           de265_get_image_full_range_flag(&picture) != 0};
  return CopiedPlanarImage(chroma, planes, colour, out);
}

heif_error StrictlyClean(de265_decoder_context* context) {
  for (de265_error warning = de265_get_warning(context); warning != DE265_OK;
       warning = de265_get_warning(context)) {
    if (warning != DE265_WARNING_NO_WPP_CANNOT_USE_MULTITHREADING) return De265Failure(warning);
  }
  return kOk;
}

// The first picture the stream yields: a HEIF item holds one.
heif_error FirstPicture(de265_decoder_context* context, bool strict, heif_image** out) {
  int more = 1;
  while (more != 0) {
    const de265_error error = de265_decode(context, &more);
    if (error == DE265_ERROR_WAITING_FOR_INPUT_DATA) break;
    if (error != DE265_ERROR_IMAGE_BUFFER_FULL && !de265_isOK(error)) return De265Failure(error);
    if (strict) {
      const heif_error warned = StrictlyClean(context);
      if (warned.code != heif_error_Ok) return warned;
    }
    if (const de265_image* picture = de265_get_next_picture(context)) {
      return Converted(*picture, out);
    }
    if (error == DE265_ERROR_IMAGE_BUFFER_FULL) break;
  }
  if (const de265_image* picture = de265_get_next_picture(context)) {
    return Converted(*picture, out);
  }
  return HeifFailure(heif_error_Decoder_plugin_error, heif_suberror_Unspecified,
                     "the HEVC stream holds no picture");
}

heif_error DecodeImage(void* decoder, heif_image** out) {
  *out = nullptr;
  // NAL units, each after its 4-byte big-endian length.
  CodedStream& hevc = *static_cast<CodedStream*>(decoder);
  if (AnnouncesTooLarge(hevc.bytes, hevc.MostFramePixels())) return kTooLarge;
  // Declared before the context, whose threads may note a refusal until it is freed.
  FrameBound bound;
  bound.mostPixels = hevc.MostFramePixels();
  const std::unique_ptr<de265_decoder_context, ContextDeleter> context(de265_new_decoder());
  if (context == nullptr) {
    return HeifFailure(heif_error_Memory_allocation_error, heif_suberror_Unspecified,
                       "no memory for libde265");
  }
  de265_set_image_allocation_functions(context.get(), &boundedAllocation, &bound);
  // Without worker threads libde265 decodes on the calling one.
  if (hevc.terms.threads > 1) de265_start_worker_threads(context.get(), hevc.terms.threads);
  const heif_error pushed = PushedUnits(context.get(), hevc.bytes);
  if (pushed.code != heif_error_Ok) return pushed;
  // libde265 holds its own copy of each unit.
  std::vector<std::uint8_t>().swap(hevc.bytes);
  const heif_error decoded = FirstPicture(context.get(), hevc.strict, out);
  if (bound.refused) {
    heif_image_release(*out);
    *out = nullptr;
    return kTooLarge;
  }
  return DeliveredAsDeclared(hevc, decoded, out);
}

int SupportedFormat(heif_compression_format format) {
  return format == heif_compression_HEVC ? kOwnDecoderPriority : 0;
}

const char* PluginName() {
  return "Vistrama HEVC decoder (libde265, two threads)";
}

}  // namespace

heif_decoder_plugin HevcDecoderPlugin(heif_error (*make)(void**)) {
  return OwnDecoderPlugin(PluginName, SupportedFormat, make, DecodeImage, "vistrama-libde265");
}

}  // namespace vistrama
