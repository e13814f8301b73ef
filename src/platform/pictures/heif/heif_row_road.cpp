#include "platform/pictures/heif/heif_row_road.h"

#include <QImage>
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/pictures/buffers.h"
#include "platform/pictures/heif/heif_codec_frames.h"
#include "platform/pictures/orientation.h"
#include "platform/pictures/picture_rows.h"
#include "runtime/failure.h"

namespace vistrama {
namespace {

[[noreturn]] void RaiseInvalid() {
  Raise(FailureNumber::InvalidPicture);
}

// The most pixels a frame of an item that declares `size` may be coded at: its sides
// rounded up to the largest coding block.
std::int64_t MostFramePixels(QSize size) {
  const auto rounded = [](std::int64_t side) { return (side + 63) / 64 * 64; };
  return rounded(size.width()) * rounded(size.height());
}

std::unique_ptr<FrameDecoder> NewDecoder(HeifCodec codec, int threads, QSize declared) {
  return codec == HeifCodec::kHevc ? NewHevcFrameDecoder(threads, MostFramePixels(declared))
                                   : NewAv1FrameDecoder(threads, MostFramePixels(declared));
}

// A frame as its item declares it and as its configuration announces it, else refused:
// the conversion follows the configuration and the placement the declared size.
void RequireAsDeclared(const CodecFrame& frame, QSize size, ChromaLayout layout, int bits) {
  if (frame.width != size.width() || frame.height != size.height() ||
      frame.planes.layout != layout || frame.planes.bits != bits) {
    RaiseInvalid();
  }
}

YcbcrColour ColourOf(const CodedItem& item, const CodecFrame& frame) {
  return item.nclx ? ItemColour(*item.nclx)
                   : StreamColour(frame.primaries, frame.matrix, frame.fullRange);
}

// The converters for the colours met, made once each.
class Converters {
 public:
  // As libheif converts the tiles of a grid.
  Converters(ChromaLayout layout, int bits) : layout_(layout), bits_(bits) {}

  const YcbcrRows& For(const YcbcrColour& colour) {
    for (const auto& [known, rows] : made_) {
      if (known == colour) return *rows;
    }
    made_.emplace_back(colour, std::make_unique<YcbcrRows>(layout_, bits_, colour,
                                                           /*monochromeAsColour=*/true));
    return *made_.back().second;
  }

 private:
  ChromaLayout layout_;
  int bits_;
  std::vector<std::pair<YcbcrColour, std::unique_ptr<YcbcrRows>>> made_;
};

// The stored size and the picture it is decoded into, as JPEG does: asked for with the
// sides of a turned picture swapped.
QImage PictureFor(const HeifPicturePlan& plan, const DecodeRequest& request) {
  const bool turned = IsTurned(TransformationOf(plan.orientation));
  const QSize stored = plan.kept.size();
  return RecycledPicture(Turned(request.sizeFor(Turned(stored, turned)), turned));
}

DecodedPicture Delivered(const HeifPicturePlan& plan, QImage pixels, int threads,
                         std::int64_t frames) {
  return DecodedPicture{.stored = plan.kept.size(),
                        .pixels = std::move(pixels),
                        .orientation = plan.orientation,
                        .report = {.threads = threads, .ownHeifFrames = frames, .heifRows = true}};
}

// ---- A picture coded whole

DecodedPicture DecodeWhole(const HeifPicturePlan& plan, const DecodeRequest& request, int threads) {
  QImage pixels = PictureFor(plan, request);
  const std::unique_ptr<FrameDecoder> decoder = NewDecoder(plan.codec, threads, plan.tile);
  const CodedItem& item = plan.tiles.front();
  const CodecFrame frame = decoder->Decode(item.headers, item.bytes);
  RequireAsDeclared(frame, plan.tile, plan.layout, plan.bits);
  // The alpha plane's own decoder, so that both frames are held at once.
  std::unique_ptr<FrameDecoder> alphaDecoder;
  CodecFrame alpha;
  if (plan.alpha) {
    alphaDecoder = NewDecoder(plan.codec, threads, plan.tile);
    alpha = alphaDecoder->Decode(plan.alpha->headers, plan.alpha->bytes);
    RequireAsDeclared(alpha, plan.tile, plan.alphaLayout, plan.alphaBits);
  }
  const YcbcrRows converter(plan.layout, plan.bits, ColourOf(item, frame));
  const QRect kept = plan.kept;
  PictureRows rows(kept.size(), pixels);
  const std::ptrdiff_t alphaSampleBytes = plan.alphaBits > 8 ? 2 : 1;
  for (int y = kept.top(); y <= kept.bottom(); ++y) {
    std::uint8_t* const row = rows.Row(y - kept.top());
    converter.Convert(frame.planes, y, kept.left(), kept.width(), row);
    if (plan.alpha) {
      const std::uint8_t* const samples =
          alpha.planes.y.rows + y * alpha.planes.y.stride + kept.left() * alphaSampleBytes;
      ComposeOverBlack(samples, plan.alphaBits, kept.width(), row);
    }
    rows.Done(row);
  }
  return Delivered(plan, std::move(pixels), threads,
                   decoder->Frames() + (alphaDecoder ? alphaDecoder->Frames() : 0));
}

// ---- A grid

// A tile's planes, copied out of its codec's frame, and the colour to convert them with.
struct TilePlanes {
  std::vector<std::uint8_t> samples;
  YcbcrPlanes planes;
  YcbcrColour colour;
};

class GridRows {
 public:
  GridRows(const HeifPicturePlan& plan, int threads) : plan_(plan), threads_(threads) {
    const int sampleBytes = plan.bits > 8 ? 2 : 1;
    const bool subX = plan.layout == ChromaLayout::k420 || plan.layout == ChromaLayout::k422;
    const bool subY = plan.layout == ChromaLayout::k420;
    lumaStride_ = static_cast<std::ptrdiff_t>(plan.tile.width()) * sampleBytes;
    chromaStride_ =
        static_cast<std::ptrdiff_t>(subX ? (plan.tile.width() + 1) / 2 : plan.tile.width()) *
        sampleBytes;
    chromaHeight_ = plan.layout == ChromaLayout::kMonochrome ? 0
                    : subY                                   ? (plan.tile.height() + 1) / 2
                                                             : plan.tile.height();
    const auto lumaBytes = static_cast<std::size_t>(lumaStride_ * plan.tile.height());
    const auto chromaBytes = static_cast<std::size_t>(chromaStride_ * chromaHeight_);
    for (std::vector<TilePlanes>& band : bands_) {
      band.resize(static_cast<std::size_t>(plan.columns));
      for (TilePlanes& tile : band) {
        tile.samples.resize(lumaBytes + 2 * chromaBytes);
        tile.planes.layout = plan.layout;
        tile.planes.bits = plan.bits;
        tile.planes.y = {tile.samples.data(), lumaStride_};
        tile.planes.cb = {tile.samples.data() + lumaBytes, chromaStride_};
        tile.planes.cr = {tile.samples.data() + lumaBytes + chromaBytes, chromaStride_};
      }
    }
  }

  // Decodes every row of tiles and hands their rows of pixels, top to bottom, to `rows`.
  void Run(PictureRows& rows) {
    const std::unique_ptr<FrameDecoder> decoder = NewDecoder(plan_.codec, 1, plan_.tile);
    std::unique_ptr<FrameDecoder> helperDecoder;
    std::thread helper;
    if (threads_ > 1) {
      helperDecoder = NewDecoder(plan_.codec, 1, plan_.tile);
      helper = std::thread([this, &helperDecoder] { Help(*helperDecoder); });
    }
    struct Joined {
      GridRows& grid;
      std::thread& helper;
      ~Joined() {
        {
          const std::lock_guard lock(grid.mutex_);
          grid.stop_ = true;
        }
        grid.changed_.notify_all();
        if (helper.joinable()) helper.join();
      }
    } joined{*this, helper};
    Converters converters(plan_.layout, plan_.bits);
    for (int row = 0; row < plan_.rows; ++row) {
      DecodeRow(row, *decoder);
      Convert(row, rows, converters);
      {
        const std::lock_guard lock(mutex_);
        converted_ = row + 1;
        done_[row % 2] = 0;
      }
      changed_.notify_all();
    }
    frames_ = decoder->Frames() + (helperDecoder ? helperDecoder->Frames() : 0);
  }

  std::int64_t Frames() const { return frames_; }

 private:
  int RowOf(int tile) const { return tile / plan_.columns; }
  int Tiles() const { return plan_.rows * plan_.columns; }

  // May tile `next_` be decoded now: its row's band is free.
  bool NextReady() const { return next_ < Tiles() && RowOf(next_) < converted_ + 2; }

  void DecodeTile(int index, FrameDecoder& decoder) {
    const CodedItem& item = plan_.tiles[static_cast<std::size_t>(index)];
    const CodecFrame frame = decoder.Decode(item.headers, item.bytes);
    RequireAsDeclared(frame, plan_.tile, plan_.layout, plan_.bits);
    TilePlanes& tile = bands_[RowOf(index) % 2][static_cast<std::size_t>(index % plan_.columns)];
    tile.colour = ColourOf(item, frame);
    const auto copy = [](const PlaneRows& from, const PlaneRows& to, std::ptrdiff_t bytes,
                         int height) {
      for (int y = 0; y < height; ++y) {
        std::memcpy(const_cast<std::uint8_t*>(to.rows) + y * to.stride, from.rows + y * from.stride,
                    static_cast<std::size_t>(bytes));
      }
    };
    copy(frame.planes.y, tile.planes.y, lumaStride_, plan_.tile.height());
    if (plan_.layout != ChromaLayout::kMonochrome) {
      copy(frame.planes.cb, tile.planes.cb, chromaStride_, chromaHeight_);
      copy(frame.planes.cr, tile.planes.cr, chromaStride_, chromaHeight_);
    }
  }

  void Finished(int index) {
    {
      const std::lock_guard lock(mutex_);
      ++done_[RowOf(index) % 2];
    }
    changed_.notify_all();
  }

  // The calling thread's share of row `row`: it takes the row's tiles that the helper has
  // not taken, then waits for the helper's.
  void DecodeRow(int row, FrameDecoder& decoder) {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (failure_) std::rethrow_exception(failure_);
      if (next_ < Tiles() && RowOf(next_) == row) {
        const int index = next_++;
        lock.unlock();
        DecodeTile(index, decoder);
        Finished(index);
        lock.lock();
        continue;
      }
      if (done_[row % 2] == plan_.columns) return;
      changed_.wait(lock);
    }
  }

  // The helper decodes tiles in order as far as a band is free for them.
  void Help(FrameDecoder& decoder) {
    for (;;) {
      int index = 0;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock,
                      [this] { return stop_ || failure_ || next_ == Tiles() || NextReady(); });
        if (stop_ || failure_ || next_ == Tiles()) return;
        index = next_++;
      }
      try {
        DecodeTile(index, decoder);
      } catch (...) {
        {
          const std::lock_guard lock(mutex_);
          failure_ = std::current_exception();
        }
        changed_.notify_all();
        return;
      }
      Finished(index);
    }
  }

  // Converts the picture rows of tile row `row` that are kept, each straight into its row.
  void Convert(int row, PictureRows& rows, Converters& converters) {
    const std::vector<TilePlanes>& band = bands_[row % 2];
    const QRect kept = plan_.kept;
    const int tileWidth = plan_.tile.width();
    const int top = row * plan_.tile.height();
    const int first = std::max(top, kept.top());
    const int end = std::min(top + plan_.tile.height(), kept.bottom() + 1);
    std::vector<const YcbcrRows*> converter(band.size());
    for (std::size_t column = 0; column < band.size(); ++column) {
      converter[column] = &converters.For(band[column].colour);
    }
    for (int y = first; y < end; ++y) {
      std::uint8_t* const out = rows.Row(y - kept.top());
      for (int column = 0; column < plan_.columns; ++column) {
        const int x0 = column * tileWidth;
        const int from = std::max(x0, kept.left());
        const int to = std::min(x0 + tileWidth, kept.right() + 1);
        if (from >= to) continue;
        converter[static_cast<std::size_t>(column)]->Convert(
            band[static_cast<std::size_t>(column)].planes, y - top, from - x0, to - from,
            out + static_cast<std::ptrdiff_t>(from - kept.left()) * 4);
      }
      rows.Done(out);
    }
  }

  const HeifPicturePlan& plan_;
  int threads_;
  std::ptrdiff_t lumaStride_ = 0;
  std::ptrdiff_t chromaStride_ = 0;
  int chromaHeight_ = 0;
  std::vector<TilePlanes> bands_[2];
  std::int64_t frames_ = 0;

  std::mutex mutex_;
  std::condition_variable changed_;
  int next_ = 0;       // the next tile to decode, row by row
  int converted_ = 0;  // the rows of tiles converted
  int done_[2] = {};   // the tiles decoded into each band for its present row
  bool stop_ = false;
  std::exception_ptr failure_;
};

DecodedPicture DecodeGrid(const HeifPicturePlan& plan, const DecodeRequest& request, int threads) {
  QImage pixels = PictureFor(plan, request);
  PictureRows rows(plan.kept.size(), pixels);
  GridRows grid(plan, threads);
  grid.Run(rows);
  return Delivered(plan, std::move(pixels), threads, grid.Frames());
}

}  // namespace

DecodedPicture DecodeHeifRows(const HeifPicturePlan& plan, const DecodeRequest& request) {
  const int threads = std::clamp(request.options.threads, 1, 2);
  return plan.grid ? DecodeGrid(plan, request, threads) : DecodeWhole(plan, request, threads);
}

}  // namespace vistrama
