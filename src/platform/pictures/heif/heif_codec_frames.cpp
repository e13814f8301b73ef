#include "platform/pictures/heif/heif_codec_frames.h"

#include <dav1d/dav1d.h>
#include <libde265/de265.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <new>
#include <optional>

#include "platform/pictures/heif/heif_hevc_sps.h"
#include "runtime/failure.h"

namespace vistrama {
namespace {

[[noreturn]] void RaiseInvalid() {
  Raise(FailureNumber::InvalidPicture);
}

// ---- HEVC

constexpr std::size_t kLengthBytes = 4;

std::uint32_t UnitLength(QByteArrayView bytes, qsizetype at) {
  const auto byte = [&bytes, at](int i) { return static_cast<std::uint8_t>(bytes[at + i]); };
  return std::uint32_t{byte(0)} << 24 | std::uint32_t{byte(1)} << 16 | std::uint32_t{byte(2)} << 8 |
         byte(3);
}

// Calls `unit` with each unit of a stream of units after their 4-byte lengths; false when a
// length runs past the end.
template <typename Unit>
bool EachUnit(QByteArrayView bytes, Unit unit) {
  qsizetype at = 0;
  while (at < bytes.size()) {
    if (bytes.size() - at < static_cast<qsizetype>(kLengthBytes)) return false;
    const std::uint32_t length = UnitLength(bytes, at);
    at += static_cast<qsizetype>(kLengthBytes);
    if (length > static_cast<std::uint64_t>(bytes.size() - at) || length > INT_MAX) return false;
    if (!unit(bytes.sliced(at, length))) return false;
    at += length;
  }
  return true;
}

// What a context's allocations are bounded by, and whether one was refused.
struct Allocations {
  std::int64_t mostPixels = 0;
  std::atomic<bool> refused{false};
};

bool TooLarge(std::int64_t width, std::int64_t height, std::int64_t mostPixels) {
  return width <= 0 || height <= 0 || width * height > mostPixels;
}

// libde265 takes its frames from here (the frame's description comes as the second
// argument). A refused frame is no error to libde265, which goes on without it, so the
// refusal is noted for the decode to fail on.
de265_image_allocation boundedFrames{
    [](de265_decoder_context* context, auto* frame, de265_image* image, void* bound) -> int {
      auto& allocations = *static_cast<Allocations*>(bound);
      if (TooLarge(frame->width, frame->height, allocations.mostPixels)) {
        allocations.refused.store(true);
        return 0;
      }
      return de265_get_default_image_allocation_functions()->get_buffer(context, frame, image,
                                                                        nullptr);
    },
    [](de265_decoder_context* context, de265_image* image, void*) {
      de265_get_default_image_allocation_functions()->release_buffer(context, image, nullptr);
    }};

struct De265Deleter {
  void operator()(de265_decoder_context* context) const { de265_free_decoder(context); }
};

ChromaLayout LayoutOf(de265_chroma chroma) {
  switch (chroma) {
    case de265_chroma_mono:
      return ChromaLayout::kMonochrome;
    case de265_chroma_420:
      return ChromaLayout::k420;
    case de265_chroma_422:
      return ChromaLayout::k422;
    case de265_chroma_444:
      break;
  }
  return ChromaLayout::k444;
}

class HevcFrames final : public FrameDecoder {
 public:
  HevcFrames(int threads, std::int64_t mostPixels) {
    allocations_.mostPixels = mostPixels;
    context_.reset(de265_new_decoder());
    if (context_ == nullptr) throw std::bad_alloc();
    de265_set_image_allocation_functions(context_.get(), &boundedFrames, &allocations_);
    // Without worker threads libde265 decodes on the calling one.
    if (threads > 1) de265_start_worker_threads(context_.get(), threads);
  }

  CodecFrame Decode(QByteArrayView headers, QByteArrayView stream) override {
    // libde265 allocates the frames a sequence parameter set announces before anything
    // else could refuse them.
    const auto announced = [this](QByteArrayView unit) {
      const std::optional<HevcCodedSize> coded =
          HevcSpsCodedSize(reinterpret_cast<const std::uint8_t*>(unit.data()),
                           static_cast<std::size_t>(unit.size()));
      return !coded || !TooLarge(coded->width, coded->height, allocations_.mostPixels);
    };
    if (!EachUnit(headers, announced) || !EachUnit(stream, announced)) RaiseInvalid();
    const auto push = [this](QByteArrayView unit) {
      return de265_push_NAL(context_.get(), unit.data(), static_cast<int>(unit.size()), 0,
                            nullptr) == DE265_OK;
    };
    if (!EachUnit(headers, push) || !EachUnit(stream, push)) RaiseInvalid();
    de265_push_end_of_frame(context_.get());
    const de265_image* picture = FirstPicture();
    if (picture == nullptr || allocations_.refused) RaiseInvalid();
    ++frames_;
    return FrameOf(*picture);
  }

 private:
  const de265_image* FirstPicture() {
    int more = 1;
    while (more != 0) {
      const de265_error error = de265_decode(context_.get(), &more);
      if (error == DE265_ERROR_WAITING_FOR_INPUT_DATA) break;
      if (error != DE265_ERROR_IMAGE_BUFFER_FULL && !de265_isOK(error)) return nullptr;
      if (const de265_image* picture = de265_get_next_picture(context_.get())) return picture;
      if (error == DE265_ERROR_IMAGE_BUFFER_FULL) break;
    }
    return de265_get_next_picture(context_.get());
  }

  static CodecFrame FrameOf(const de265_image& picture) {
    CodecFrame frame;
    frame.width = de265_get_image_width(&picture, 0);
    frame.height = de265_get_image_height(&picture, 0);
    frame.planes.layout = LayoutOf(de265_get_chroma_format(&picture));
    frame.planes.bits = de265_get_bits_per_pixel(&picture, 0);
    PlaneRows* planes[] = {&frame.planes.y, &frame.planes.cb, &frame.planes.cr};
    const int count = frame.planes.layout == ChromaLayout::kMonochrome ? 1 : 3;
    for (int channel = 0; channel < count; ++channel) {
      int stride = 0;
      planes[channel]->rows = de265_get_image_plane(&picture, channel, &stride);
      planes[channel]->stride = stride;
      // libheif's conversion takes no picture whose planes differ in depth.
      if (planes[channel]->rows == nullptr ||
          de265_get_bits_per_pixel(&picture, channel) != frame.planes.bits) {
        RaiseInvalid();
      }
    }
    frame.primaries = de265_get_image_colour_primaries(&picture);
    frame.matrix = de265_get_image_matrix_coefficients(&picture);
    frame.fullRange = de265_get_image_full_range_flag(&picture) != 0;
    return frame;
  }

  // Declared before the context, whose threads may note a refusal until it is freed.
  Allocations allocations_;
  std::unique_ptr<de265_decoder_context, De265Deleter> context_;
};

// ---- AV1

struct Dav1dCloser {
  void operator()(Dav1dContext* context) const { dav1d_close(&context); }
};

// The stream belongs to the caller or the decoder, either of which outlives the context.
void KeptByCaller(const std::uint8_t*, void*) {}

class Av1Frames final : public FrameDecoder {
 public:
  Av1Frames(int threads, std::int64_t mostPixels) {
    Dav1dSettings settings;
    dav1d_default_settings(&settings);
    settings.n_threads = threads;
    settings.max_frame_delay = 1;
    settings.frame_size_limit =
        static_cast<unsigned>(std::min<std::int64_t>(mostPixels, std::int64_t{UINT_MAX}));
    settings.all_layers = 0;
    settings.operating_point = 0;
    settings.logger.callback = nullptr;
    Dav1dContext* opened = nullptr;
    if (dav1d_open(&opened, &settings) != 0) throw std::bad_alloc();
    context_.reset(opened);
  }

  ~Av1Frames() override { dav1d_picture_unref(&picture_); }
  Av1Frames(const Av1Frames&) = delete;
  Av1Frames& operator=(const Av1Frames&) = delete;

  CodecFrame Decode(QByteArrayView headers, QByteArrayView stream) override {
    dav1d_picture_unref(&picture_);
    dav1d_flush(context_.get());
    // libheif hands dav1d the configuration's units and the item's as one stream, which
    // is kept until the next decode, as dav1d may keep a reference to what it has not read.
    joined_.clear();
    QByteArrayView bytes = stream;
    if (!headers.isEmpty()) {
      joined_ = headers.toByteArray() + stream.toByteArray();
      bytes = joined_;
    }
    if (bytes.isEmpty()) RaiseInvalid();
    Dav1dData data{};
    if (dav1d_data_wrap(&data, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                        static_cast<std::size_t>(bytes.size()), KeptByCaller, nullptr) != 0) {
      RaiseInvalid();
    }
    const bool got = FirstFrame(data);
    dav1d_data_unref(&data);
    if (!got) RaiseInvalid();
    ++frames_;
    return FrameOf(picture_);
  }

 private:
  bool FirstFrame(Dav1dData& data) {
    while (data.sz > 0) {
      const int sent = dav1d_send_data(context_.get(), &data);
      if (sent < 0 && sent != DAV1D_ERR(EAGAIN)) return false;
      const int got = dav1d_get_picture(context_.get(), &picture_);
      if (got == 0) return true;
      if (got != DAV1D_ERR(EAGAIN)) return false;
      // Neither took a step: dav1d holds no frame to give and takes no more data.
      if (sent == DAV1D_ERR(EAGAIN)) return false;
    }
    return dav1d_get_picture(context_.get(), &picture_) == 0;
  }

  static CodecFrame FrameOf(const Dav1dPicture& picture) {
    CodecFrame frame;
    frame.width = picture.p.w;
    frame.height = picture.p.h;
    frame.planes.bits = picture.p.bpc;
    switch (picture.p.layout) {
      case DAV1D_PIXEL_LAYOUT_I400:
        frame.planes.layout = ChromaLayout::kMonochrome;
        break;
      case DAV1D_PIXEL_LAYOUT_I420:
        frame.planes.layout = ChromaLayout::k420;
        break;
      case DAV1D_PIXEL_LAYOUT_I422:
        frame.planes.layout = ChromaLayout::k422;
        break;
      case DAV1D_PIXEL_LAYOUT_I444:
        frame.planes.layout = ChromaLayout::k444;
        break;
    }
    frame.planes.y = {static_cast<const std::uint8_t*>(picture.data[0]), picture.stride[0]};
    if (frame.planes.layout != ChromaLayout::kMonochrome) {
      frame.planes.cb = {static_cast<const std::uint8_t*>(picture.data[1]), picture.stride[1]};
      frame.planes.cr = {static_cast<const std::uint8_t*>(picture.data[2]), picture.stride[1]};
    }
    if (frame.planes.y.rows == nullptr || picture.seq_hdr == nullptr) RaiseInvalid();
    frame.primaries = picture.seq_hdr->pri;
    frame.matrix = picture.seq_hdr->mtrx;
    frame.fullRange = picture.seq_hdr->color_range != 0;
    return frame;
  }

  QByteArray joined_;
  std::unique_ptr<Dav1dContext, Dav1dCloser> context_;
  Dav1dPicture picture_{};
};

}  // namespace

std::unique_ptr<FrameDecoder> NewHevcFrameDecoder(int threads, std::int64_t mostPixels) {
  return std::make_unique<HevcFrames>(threads, mostPixels);
}

std::unique_ptr<FrameDecoder> NewAv1FrameDecoder(int threads, std::int64_t mostPixels) {
  return std::make_unique<Av1Frames>(threads, mostPixels);
}

}  // namespace vistrama
