#include "platform/pictures/heif/heif_av1_plugin.h"

#include <dav1d/dav1d.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "platform/pictures/heif/heif_limits.h"
#include "platform/pictures/heif/heif_plugin_image.h"

namespace vistrama {
namespace {

struct ContextDeleter {
  void operator()(Dav1dContext* context) const { dav1d_close(&context); }
};

// Holds a decoded frame's reference until its planes are copied.
struct HeldPicture {
  Dav1dPicture picture{};
  ~HeldPicture() { dav1d_picture_unref(&picture); }
};

// Holds the input's reference while dav1d may still take it.
struct HeldData {
  Dav1dData data{};
  ~HeldData() { dav1d_data_unref(&data); }
};

heif_error Dav1dFailure() {
  return HeifFailure(heif_error_Decoder_plugin_error, heif_suberror_Unspecified,
                     "dav1d could not decode the AV1 stream");
}

// The stream belongs to the decoder object, which outlives the dav1d context.
void KeptByDecoder(const std::uint8_t*, void*) {}

heif_error Converted(const Dav1dPicture& picture, heif_image** out) {
  const int width = picture.p.w;
  const int height = picture.p.h;
  const int chromaWidth = (width + 1) / 2;
  const int chromaHeight = (height + 1) / 2;
  heif_chroma chroma = heif_chroma_monochrome;
  CodecPlane planes[3];
  planes[0] = CodecPlane{static_cast<const std::uint8_t*>(picture.data[0]), picture.stride[0],
                         width, height, picture.p.bpc};
  switch (picture.p.layout) {
    case DAV1D_PIXEL_LAYOUT_I400:
      chroma = heif_chroma_monochrome;
      break;
    case DAV1D_PIXEL_LAYOUT_I420:
      chroma = heif_chroma_420;
      planes[1] = CodecPlane{nullptr, picture.stride[1], chromaWidth, chromaHeight, picture.p.bpc};
      break;
    case DAV1D_PIXEL_LAYOUT_I422:
      chroma = heif_chroma_422;
      planes[1] = CodecPlane{nullptr, picture.stride[1], chromaWidth, height, picture.p.bpc};
      break;
    case DAV1D_PIXEL_LAYOUT_I444:
      chroma = heif_chroma_444;
      planes[1] = CodecPlane{nullptr, picture.stride[1], width, height, picture.p.bpc};
      break;
  }
  planes[2] = planes[1];
  planes[1].rows = static_cast<const std::uint8_t*>(picture.data[1]);
  planes[2].rows = static_cast<const std::uint8_t*>(picture.data[2]);
  CodecColour colour;
  if (picture.seq_hdr != nullptr) {
    colour = CodecColour{picture.seq_hdr->pri, picture.seq_hdr->trc, picture.seq_hdr->mtrx,
                         picture.seq_hdr->color_range != 0};
  }
  return CopiedPlanarImage(chroma, planes, colour, out);
}

// The first frame the stream yields: a HEIF item holds one.
heif_error FirstFrame(Dav1dContext& context, Dav1dData& data, heif_image** out) {
  HeldPicture held;
  while (data.sz > 0) {
    const int sent = dav1d_send_data(&context, &data);
    if (sent < 0 && sent != DAV1D_ERR(EAGAIN)) return Dav1dFailure();
    const int got = dav1d_get_picture(&context, &held.picture);
    if (got == 0) return Converted(held.picture, out);
    if (got != DAV1D_ERR(EAGAIN)) return Dav1dFailure();
    // Neither took a step: dav1d holds no frame to give and takes no more data.
    if (sent == DAV1D_ERR(EAGAIN)) return Dav1dFailure();
  }
  for (;;) {
    const int got = dav1d_get_picture(&context, &held.picture);
    if (got == 0) return Converted(held.picture, out);
    if (got == DAV1D_ERR(EAGAIN)) break;
    return Dav1dFailure();
  }
  return HeifFailure(heif_error_Decoder_plugin_error, heif_suberror_Unspecified,
                     "the AV1 stream holds no picture");
}

heif_error DecodeImage(void* decoder, heif_image** out) {
  *out = nullptr;
  CodedStream& av1 = *static_cast<CodedStream*>(decoder);
  if (av1.bytes.empty()) {
    return HeifFailure(heif_error_Invalid_input, heif_suberror_End_of_data,
                       "the AV1 stream is empty");
  }
  Dav1dSettings settings;
  dav1d_default_settings(&settings);
  settings.n_threads = av1.terms.threads;
  settings.max_frame_delay = 1;
  settings.frame_size_limit = static_cast<unsigned>(av1.MostFramePixels());
  settings.all_layers = 0;
  settings.operating_point = 0;
  settings.strict_std_compliance = av1.strict ? 1 : 0;
  settings.logger.callback = nullptr;
  Dav1dContext* opened = nullptr;
  if (dav1d_open(&opened, &settings) != 0) {
    return HeifFailure(heif_error_Memory_allocation_error, heif_suberror_Unspecified,
                       "dav1d could not start");
  }
  const std::unique_ptr<Dav1dContext, ContextDeleter> context(opened);
  HeldData held;
  if (dav1d_data_wrap(&held.data, av1.bytes.data(), av1.bytes.size(), KeptByDecoder, nullptr) !=
      0) {
    return Dav1dFailure();
  }
  const heif_error decoded = FirstFrame(*context, held.data, out);
  return DeliveredAsDeclared(av1, decoded, out);
}

int SupportedFormat(heif_compression_format format) {
  return format == heif_compression_AV1 ? kOwnDecoderPriority : 0;
}

const char* PluginName() {
  return "Vistrama AV1 decoder (dav1d, two threads, one frame)";
}

}  // namespace

heif_decoder_plugin Av1DecoderPlugin(heif_error (*make)(void**)) {
  return OwnDecoderPlugin(PluginName, SupportedFormat, make, DecodeImage, "vistrama-dav1d");
}

}  // namespace vistrama
