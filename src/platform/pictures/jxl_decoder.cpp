#include "platform/pictures/jxl_decoder.h"

#include <jxl/decode.h>
#include <jxl/thread_parallel_runner.h>

#include <QByteArray>
#include <QImage>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/picture_limits.h"
#include "platform/pictures/buffers.h"
#include "platform/pictures/jxl_bounded_memory.h"
#include "platform/pictures/jxl_kept_jpeg.h"
#include "platform/pictures/orientation.h"
#include "platform/pictures/row_scaler.h"
#include "platform/pictures/whole_file.h"
#include "runtime/failure.h"

namespace vistrama {
namespace {

constexpr int kChannels = 4;
constexpr std::int64_t kBandRows = 64;

// What libjxl holds of the picture at once, a pixel: its whole frame in 32-bit floats
// with its buffers (measured with libjxl 0.7: about 16 bytes), and 4 bytes more for each
// extra channel such as alpha.
constexpr std::int64_t kHeldBytesPerPixel = 16;
constexpr std::int64_t kExtraChannelBytesPerPixel = 4;

// What libjxl holds of a JPEG that it rebuilds, a pixel: the JPEG's coefficients, in 16
// bits, three a pixel where no colour is subsampled, with its own working rows.
constexpr std::int64_t kJpegBytesPerPixel = 6;

struct DecoderDeleter {
  void operator()(JxlDecoder* decoder) const { JxlDecoderDestroy(decoder); }
};
struct RunnerDeleter {
  void operator()(void* runner) const { JxlThreadParallelRunnerDestroy(runner); }
};

// Rows arrive in pieces, from libjxl's threads, a group of the picture at a time, in no set
// order. They are gathered in bands of rows and handed to the scaler band by band, top
// to bottom, as each band is complete; only the bands still being filled are held.
class Bands {
 public:
  Bands(QSize stored, bool opaque, RowScaler& scaler, JxlBoundedMemory& memory)
      : stored_(stored), opaque_(opaque), scaler_(scaler), memory_(memory) {}

  static void Take(void* opaque, size_t x, size_t y, size_t count, const void* pixels) {
    static_cast<Bands*>(opaque)->Put(x, y, count, static_cast<const std::uint8_t*>(pixels));
  }

  // Whether every row reached the scaler.
  bool Complete() const { return !overrun_ && next_ * kBandRows >= stored_.height(); }

 private:
  struct Band {
    std::vector<std::uint8_t> pixels;
    std::int64_t filled = 0;
  };

  std::int64_t RowsIn(std::int64_t band) const {
    return std::min<std::int64_t>(kBandRows, stored_.height() - band * kBandRows);
  }

  // libjxl calls this from each of its threads. Only the bookkeeping is done under the
  // lock: the pixels are converted, and a finished band handed to the scaler, while the
  // other thread goes on decoding.
  void Put(size_t x, size_t y, size_t count, const std::uint8_t* rgba) {
    std::uint8_t* out = nullptr;
    {
      const std::lock_guard lock(mutex_);
      out = Place(x, y, count);
    }
    if (out == nullptr) return;
    if (opaque_) {
      // Without a branch, so that the compiler turns it into shuffles.
      for (size_t i = 0; i < count; ++i, rgba += kChannels, out += kChannels) {
        out[0] = rgba[2];
        out[1] = rgba[1];
        out[2] = rgba[0];
        out[3] = 0xFF;
      }
    }
    for (size_t i = 0; !opaque_ && i < count; ++i, rgba += kChannels, out += kChannels) {
      const unsigned alpha = rgba[3];
      if (alpha == 0xFF) {
        out[0] = rgba[2];
        out[1] = rgba[1];
        out[2] = rgba[0];
      } else {
        out[0] = static_cast<std::uint8_t>(rgba[2] * alpha / 255);
        out[1] = static_cast<std::uint8_t>(rgba[1] * alpha / 255);
        out[2] = static_cast<std::uint8_t>(rgba[0] * alpha / 255);
      }
      out[3] = 0xFF;
    }
    std::unique_lock lock(mutex_);
    bands_[static_cast<std::int64_t>(y) / kBandRows].filled += static_cast<std::int64_t>(count);
    Flush(lock);
  }

  // Where the pixels of this call go, in a band made for them if need be; null for pixels
  // outside the picture or a band already handed on, or when memory runs out.
  std::uint8_t* Place(size_t x, size_t y, size_t count) {
    if (overrun_ || y >= static_cast<size_t>(stored_.height()) ||
        x + count > static_cast<size_t>(stored_.width())) {
      return nullptr;
    }
    const auto number = static_cast<std::int64_t>(y) / kBandRows;
    if (number < next_ || (number == next_ && flushing_)) return nullptr;
    const std::int64_t rowBytes = std::int64_t{stored_.width()} * kChannels;
    auto [place, fresh] = bands_.try_emplace(number);
    Band& band = place->second;
    if (fresh) {
      if (!memory_.Take(rowBytes * RowsIn(number))) {
        overrun_ = true;
        bands_.erase(place);
        return nullptr;
      }
      band.pixels.resize(static_cast<size_t>(rowBytes * RowsIn(number)));
    }
    return band.pixels.data() + (static_cast<std::int64_t>(y) % kBandRows) * rowBytes +
           static_cast<std::int64_t>(x) * kChannels;
  }

  // Hands the bands that are whole, in order, to the scaler, with the lock let go while
  // it works; one thread at a time does so, the other leaves it to that one.
  void Flush(std::unique_lock<std::mutex>& lock) {
    if (flushing_) return;
    const std::int64_t width = stored_.width();
    for (auto first = bands_.begin(); first != bands_.end() && first->first == next_ &&
                                      first->second.filled >= width * RowsIn(next_);
         first = bands_.begin()) {
      flushing_ = true;
      const std::uint8_t* rows = first->second.pixels.data();
      const std::int64_t count = RowsIn(next_);
      lock.unlock();
      for (std::int64_t row = 0; row < count; ++row) {
        scaler_.AddRow(rows + row * width * kChannels);
      }
      lock.lock();
      flushing_ = false;
      memory_.Give(width * kChannels * count);
      bands_.erase(first);
      ++next_;
    }
  }

  QSize stored_;
  bool opaque_;
  RowScaler& scaler_;
  JxlBoundedMemory& memory_;
  std::mutex mutex_;
  std::map<std::int64_t, Band> bands_;
  std::int64_t next_ = 0;
  bool flushing_ = false;
  bool overrun_ = false;
};

void Require(bool ok) {
  if (!ok) Raise(FailureNumber::InvalidPicture);
}

// Decodes by the JPEG that the file keeps where `rebuilding` allows and the file keeps
// one, which sets `rebuilt`; else by the pixels.
std::optional<DecodedPicture> DecodeBy(QIODevice& file, const DecodeRequest& request,
                                       bool rebuilding, bool& rebuilt) {
  const std::int64_t budget = WholePictureBudget(request.options.physicalMemoryBytes);
  QByteArray whole = WholeFile(file, budget);
  JxlBoundedMemory memory(budget - whole.size());
  std::unique_ptr<JxlDecoder, DecoderDeleter> decoder(JxlDecoderCreate(memory.manager()));
  // Without threads of its own, libjxl decodes on the loading thread.
  const std::size_t threads = request.options.threads > 1 ? 2 : 1;
  std::unique_ptr<void, RunnerDeleter> runner(
      threads > 1 ? JxlThreadParallelRunnerCreate(memory.manager(), threads) : nullptr);
  Require(decoder != nullptr && (runner != nullptr || threads == 1));
  JxlDecoder* const jxl = decoder.get();
  Require(JxlDecoderSubscribeEvents(jxl, JXL_DEC_BASIC_INFO | JXL_DEC_FULL_IMAGE |
                                             (rebuilding ? JXL_DEC_JPEG_RECONSTRUCTION : 0)) ==
          JXL_DEC_SUCCESS);
  if (runner != nullptr) {
    Require(JxlDecoderSetParallelRunner(jxl, JxlThreadParallelRunner, runner.get()) ==
            JXL_DEC_SUCCESS);
  }
  // The turn is made on the picture once it is small: libjxl would turn it at full size.
  Require(JxlDecoderSetKeepOrientation(jxl, JXL_TRUE) == JXL_DEC_SUCCESS);
  Require(JxlDecoderSetInput(jxl, reinterpret_cast<const std::uint8_t*>(whole.constData()),
                             static_cast<size_t>(whole.size())) == JXL_DEC_SUCCESS);
  JxlDecoderCloseInput(jxl);

  const JxlPixelFormat format{kChannels, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
  std::optional<JxlBasicInfo> info;
  QSize stored;
  QImageIOHandler::Transformations transformation;
  QImage pixels;
  std::unique_ptr<RowScaler> scaler;
  std::unique_ptr<Bands> bands;
  std::optional<JxlJpegOut> jpeg;
  for (;;) {
    const JxlDecoderStatus status = JxlDecoderProcessInput(jxl);
    if (status == JXL_DEC_BASIC_INFO) {
      info.emplace();
      Require(JxlDecoderGetBasicInfo(jxl, &*info) == JXL_DEC_SUCCESS);
      const std::int64_t area = std::int64_t{info->xsize} * info->ysize;
      Require(info->xsize > 0 && info->ysize > 0 && area <= kMostPicturePixels);
      // The least that either road takes; the pixels' road is counted once it is taken.
      Require(whole.size() + area * kJpegBytesPerPixel <= budget);
      stored = QSize(static_cast<int>(info->xsize), static_cast<int>(info->ysize));
    } else if (status == JXL_DEC_JPEG_RECONSTRUCTION) {
      Require(!jpeg);
      rebuilt = true;
      jpeg.emplace(jxl, memory, whole.size());
    } else if (status == JXL_DEC_JPEG_NEED_MORE_OUTPUT) {
      Require(jpeg.has_value());
      jpeg->Grow();
    } else if (status == JXL_DEC_NEED_IMAGE_OUT_BUFFER) {
      Require(info.has_value() && !jpeg && bands == nullptr);
      const std::int64_t held =
          std::int64_t{info->xsize} * info->ysize *
          (kHeldBytesPerPixel + kExtraChannelBytesPerPixel * info->num_extra_channels);
      Require(whole.size() + held <= budget);
      transformation = TransformationOf(info->orientation);
      const bool turned = IsTurned(transformation);
      pixels = RecycledPicture(Turned(request.sizeFor(Turned(stored, turned)), turned));
      scaler = std::make_unique<RowScaler>(stored, pixels);
      bands = std::make_unique<Bands>(stored, info->alpha_bits == 0, *scaler, memory);
      Require(JxlDecoderSetImageOutCallback(jxl, &format, Bands::Take, bands.get()) ==
              JXL_DEC_SUCCESS);
    } else if (status == JXL_DEC_FULL_IMAGE) {
      break;
    } else {
      Raise(FailureNumber::InvalidPicture);
    }
  }
  if (jpeg) {
    QByteArray bytes = jpeg->Finished();
    jpeg.reset();
    // What libjxl holds goes before the JPEG is decoded.
    decoder.reset();
    runner.reset();
    whole = QByteArray();
    Require(info.has_value());
    return DecodeKeptJpeg(std::move(bytes), stored, info->orientation, request);
  }
  Require(bands != nullptr && bands->Complete());
  const bool turned = IsTurned(transformation);
  return DecodedPicture{.stored = Turned(stored, turned),
                        .pixels = Upright(std::move(pixels), transformation),
                        .report = {.threads = static_cast<int>(threads)}};
}

}  // namespace

std::optional<DecodedPicture> DecodeJxl(QIODevice& file, const DecodeRequest& request) {
  bool rebuilt = false;
  try {
    return DecodeBy(file, request, true, rebuilt);
  } catch (const Failure& failure) {
    // A kept JPEG that cannot be rebuilt or decoded within the JPEG limits (a large
    // progressive one's coefficients) may still show by its pixels.
    if (!rebuilt || failure.Number() != static_cast<std::int32_t>(FailureNumber::InvalidPicture)) {
      throw;
    }
  }
  return DecodeBy(file, request, false, rebuilt);
}

}  // namespace vistrama
