#include "platform/pictures/png/png_inflate_ring.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <new>

namespace vistrama {
namespace {

constexpr std::size_t kRingRows = 64;
constexpr std::size_t kLeastRingBytes = std::size_t{64} << 10;
// However wide the rows: a row may hold 2^20 pixels, 8 MiB at 16-bit RGBA.
constexpr std::size_t kMostRingBytes = std::size_t{4} << 20;
// What one call of inflate may write before the caller is told: small enough that the
// caller starts on the first rows early, large enough that the lock is rarely taken and
// that zlib copies little into its window, which it does with the last 32 KiB of each call.
constexpr std::size_t kMostStepBytes = std::size_t{128} << 10;
constexpr std::size_t kInputBytes = std::size_t{32} << 10;

std::size_t RingBytes(std::uint64_t filtered, std::size_t rowBytes) {
  const std::uint64_t wanted = std::clamp<std::uint64_t>(std::uint64_t{kRingRows} * rowBytes,
                                                         kLeastRingBytes, kMostRingBytes);
  return static_cast<std::size_t>(std::min(wanted, filtered));
}

// zlib's stream of raw deflate data, ended whatever way inflating stops. The zlib header
// and the Adler-32 check value around it are read here: zlib's own checksum takes a tenth
// of the time of this thread, the slower of the two, and libdeflate's a tenth of that.
class Inflater {
 public:
  Inflater() {
    if (inflateInit2(&stream_, -MAX_WBITS) != Z_OK) throw std::bad_alloc();
  }
  ~Inflater() { inflateEnd(&stream_); }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
  z_stream& operator*() { return stream_; }

 private:
  z_stream stream_{};
};

// Takes `count` bytes of the stream past zlib, reading on into `input` as needed; false
// when the picture data ends first.
bool TakeBytes(z_stream& stream, PngIdatReader& idat, std::uint8_t* input, std::uint8_t* out,
               std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (stream.avail_in == 0) {
      stream.avail_in = static_cast<uInt>(idat.Read(input, kInputBytes));
      stream.next_in = input;
      if (stream.avail_in == 0) return false;
    }
    out[i] = *stream.next_in++;
    --stream.avail_in;
  }
  return true;
}

// What zlib accepts as the header of a PNG's stream: deflate, a window of at most
// 32 KiB, the header's own check, and no preset dictionary.
bool IsZlibHeader(const std::uint8_t (&header)[2]) {
  const unsigned both = unsigned{header[0]} << 8 | header[1];
  return (header[0] & 0x0F) == Z_DEFLATED && (header[0] >> 4) <= MAX_WBITS - 8 && both % 31 == 0 &&
         (header[1] & 0x20) == 0;
}

}  // namespace

PngInflateRing::PngInflateRing(QIODevice& file, std::uint32_t firstLength, std::uint64_t filtered,
                               std::size_t rowBytes)
    : file_(file),
      firstLength_(firstLength),
      filtered_(filtered),
      capacity_(RingBytes(filtered, rowBytes)),
      batch_(std::max<std::size_t>(capacity_ / 4, 1)),
      ring_(new std::uint8_t[capacity_]),
      worker_([this](const std::stop_token& stop) { Work(stop); }) {}

PngInflateRing::~PngInflateRing() = default;

std::span<const std::uint8_t> PngInflateRing::Next(std::size_t most) {
  std::unique_lock lock(mutex_);
  if (lent_ > 0) {
    released_ += lent_;
    lent_ = 0;
    if (makerWaiting_ && Free() >= batch_) changed_.notify_all();
  }
  const std::uint64_t wanted = std::min<std::uint64_t>(batch_, filtered_ - released_);
  takerWaiting_ = true;
  changed_.wait(lock, [&] { return written_ - released_ >= wanted || finished_; });
  takerWaiting_ = false;
  const std::size_t offset = released_ % capacity_;
  lent_ = static_cast<std::size_t>(
      std::min<std::uint64_t>({most, written_ - released_, capacity_ - offset}));
  return {ring_.get() + offset, lent_};
}

PngIdatEnd PngInflateRing::End() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return finished_; });
  return end_;
}

void PngInflateRing::Work(const std::stop_token& stop) {
  PngIdatEnd end;
  try {
    PngIdatReader idat(file_, firstLength_);
    const Outcome outcome = Inflate(stop, idat);
    if (outcome != Outcome::kStopped) {
      // What is left of the picture data still has its CRCs checked, as libpng does.
      std::uint8_t rest[kInputBytes];
      while (!stop.stop_requested() && idat.Read(rest, sizeof rest) > 0) {
      }
    }
    end.damaged = idat.Damaged() || outcome == Outcome::kBadStream;
    end.following = idat.Following();
  } catch (...) {
    end.carried = std::current_exception();
  }
  std::lock_guard lock(mutex_);
  end_ = end;
  finished_ = true;
  changed_.notify_all();
}

// Inflates until the rows have all their bytes or the stream can give no more, then
// goes on through what zlib can read of the stream without giving more bytes (the ends
// of blocks, the checksum), as libpng does behind the last row.
PngInflateRing::Outcome PngInflateRing::Inflate(const std::stop_token& stop, PngIdatReader& idat) {
  Inflater inflater;
  z_stream& stream = *inflater;
  std::uint8_t input[kInputBytes];
  std::uint8_t header[2];
  if (!TakeBytes(stream, idat, input, header, sizeof header)) return Outcome::kRead;
  if (!IsZlibHeader(header)) return Outcome::kBadStream;
  std::uint32_t adler = 1;
  std::uint64_t produced = 0;
  std::uint8_t none = 0;
  for (;;) {
    if (stream.avail_in == 0) {
      stream.avail_in = static_cast<uInt>(idat.Read(input, sizeof input));
      stream.next_in = input;
      if (stream.avail_in == 0) return Outcome::kRead;
    }
    std::span<std::uint8_t> room(&none, 0);
    if (produced < filtered_) {
      room = Room(stop, produced);
      if (room.empty()) return Outcome::kStopped;
    }
    stream.next_out = room.data();
    stream.avail_out = static_cast<uInt>(room.size());
    const uInt before = stream.avail_in;
    const int status = inflate(&stream, Z_NO_FLUSH);
    if (status == Z_MEM_ERROR) throw std::bad_alloc();
    const std::size_t made = room.size() - stream.avail_out;
    produced += made;
    if (made > 0) {
      adler = libdeflate_adler32(adler, room.data(), made);
      std::lock_guard lock(mutex_);
      written_ += made;
      if (takerWaiting_ && (written_ - released_ >= batch_ || produced == filtered_)) {
        changed_.notify_all();
      }
    }
    if (status == Z_STREAM_END) {
      std::uint8_t check[4];
      if (!TakeBytes(stream, idat, input, check, sizeof check)) return Outcome::kRead;
      const std::uint32_t expected = std::uint32_t{check[0]} << 24 | std::uint32_t{check[1]} << 16 |
                                     std::uint32_t{check[2]} << 8 | check[3];
      return expected == adler ? Outcome::kRead : Outcome::kBadStream;
    }
    if (status != Z_OK && status != Z_BUF_ERROR) return Outcome::kBadStream;
    // Past the rows, zlib stops where it would have to give more bytes: data to spare,
    // which libpng leaves too.
    if (room.empty() && stream.avail_in == before) return Outcome::kRead;
  }
}

// Free room in the ring after what has been written, once there is some; empty when
// stopped.
std::span<std::uint8_t> PngInflateRing::Room(const std::stop_token& stop, std::uint64_t produced) {
  std::unique_lock lock(mutex_);
  makerWaiting_ = true;
  const bool room = changed_.wait(lock, stop, [this] { return Free() >= batch_; });
  makerWaiting_ = false;
  if (!room) return {};
  const std::size_t offset = written_ % capacity_;
  const std::uint64_t size =
      std::min<std::uint64_t>({capacity_ - offset, capacity_ - (written_ - released_),
                               filtered_ - produced, kMostStepBytes});
  return {ring_.get() + offset, static_cast<std::size_t>(size)};
}

}  // namespace vistrama
