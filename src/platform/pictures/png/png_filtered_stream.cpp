#include "platform/pictures/png/png_filtered_stream.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>

#include "platform/pictures/png/png_inflate_ring.h"
#include "platform/pictures/png/png_inflate_whole.h"
#include "runtime/failure.h"

namespace vistrama {
namespace {

constexpr std::size_t kMostStoredBlock = 0xFFFF;

void PutBigEndian32(std::uint8_t* out, std::uint32_t value) {
  out[0] = static_cast<std::uint8_t>(value >> 24);
  out[1] = static_cast<std::uint8_t>(value >> 16);
  out[2] = static_cast<std::uint8_t>(value >> 8);
  out[3] = static_cast<std::uint8_t>(value);
}

std::uint32_t BigEndian32(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
         std::uint32_t{bytes[2]} << 8 | bytes[3];
}

// An IDAT chunk's header for `length` bytes of data.
void PutIdatHeader(std::uint8_t* out, std::uint32_t length) {
  PutBigEndian32(out, length);
  std::memcpy(out + 4, "IDAT", 4);
}

}  // namespace

void PngFilteredStream::Read(png_structp png, png_bytep data, size_t length) {
  auto* stream = static_cast<PngFilteredStream*>(png_get_io_ptr(png));
  bool filled = false;
  try {
    filled = stream->Fill(data, length);
  } catch (...) {
    stream->carried_ = std::current_exception();
  }
  if (!filled) png_error(png, "damaged picture data");
}

PngInflation PngFilteredStream::Begin(PngInflation inflation, std::uint64_t filtered,
                                      std::size_t rowBytes, std::uint64_t mostWholeBytes) {
  if (!idatSeen_ || source_ != nullptr) Raise(FailureNumber::InvalidPicture);
  filtered_ = filtered;
  if (inflation != PngInflation::kRing) {
    const qint64 start = file_.pos();
    source_ = InflatePngWhole(file_, firstLength_, filtered, mostWholeBytes);
    if (source_ != nullptr) return PngInflation::kWhole;
    if (!file_.seek(start)) Raise(FailureNumber::InvalidPicture);
  }
  source_ = std::make_unique<PngInflateRing>(file_, firstLength_, filtered, rowBytes);
  return PngInflation::kRing;
}

bool PngFilteredStream::Fill(std::uint8_t* out, std::size_t length) {
  while (length > 0) {
    if (!ready_.empty()) {
      const std::size_t count = std::min(length, ready_.size());
      std::memcpy(out, ready_.data(), count);
      ready_ = ready_.subspan(count);
      out += count;
      length -= count;
      continue;
    }
    switch (step_) {
      case Step::kSignature:
      case Step::kPassData: {
        if (passLeft_ == 0) {
          step_ = step_ == Step::kSignature ? Step::kPassHeader : Step::kPassCrc;
          break;
        }
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(length, passLeft_));
        if (!ReadFile(out, count)) return false;
        if (critical_) runningCrc_ = libdeflate_crc32(runningCrc_, out, count);
        passLeft_ -= count;
        out += count;
        length -= count;
        break;
      }
      case Step::kPassCrc:
        if (!TakeCrc()) return false;
        break;
      case Step::kPassHeader:
        if (!TakeHeader()) return false;
        break;
      case Step::kPayload:
        ready_ = payload_;
        step_ = Step::kTail;
        break;
      case Step::kTail:
        ready_ = crc_;
        step_ = Step::kNextBlock;
        break;
      case Step::kNextBlock:
        if (!NextBlock()) return false;
        break;
    }
  }
  return true;
}

bool PngFilteredStream::ReadFile(std::uint8_t* out, std::size_t length) {
  const auto wanted = static_cast<qint64>(length);
  return file_.read(reinterpret_cast<char*>(out), wanted) == wanted;
}

// The next chunk's header from the file. The first IDAT chunk becomes a chunk that
// holds the zlib header alone; the picture data follows in the blocks made after it.
bool PngFilteredStream::TakeHeader() {
  PngChunkHeader header;
  if (!ReadFile(header.data(), header.size())) return false;
  if (idatSeen_ || !IsPngIdat(header) || PngChunkLength(header) > kMostPngChunkBytes) {
    return PassOn(header);
  }
  idatSeen_ = true;
  firstLength_ = PngChunkLength(header);
  PutIdatHeader(head_.data(), 2);
  // A zlib header: deflate with a 32 KiB window, no dictionary.
  head_[8] = 0x78;
  head_[9] = 0x01;
  crc_ = {};
  Ready(10);
  step_ = Step::kTail;
  return true;
}

// A chunk from the file, as it is.
bool PngFilteredStream::PassOn(const PngChunkHeader& header) {
  std::copy(header.begin(), header.end(), head_.begin());
  Ready(header.size());
  critical_ = (header[4] & 0x20) == 0;
  runningCrc_ = libdeflate_crc32(0, header.data() + 4, 4);
  passLeft_ = PngChunkLength(header);
  step_ = Step::kPassData;
  return true;
}

bool PngFilteredStream::TakeCrc() {
  if (!ReadFile(crc_.data(), crc_.size())) return false;
  if (critical_ && BigEndian32(crc_.data()) != runningCrc_) return false;
  ready_ = crc_;
  step_ = Step::kPassHeader;
  return true;
}

// The next chunk made here: a stored block of inflated data, then the stream's check
// value, then the chunk that followed the IDAT chunks in the file. Damaged, short or
// stopped picture data ends the stream, as libpng would.
bool PngFilteredStream::NextBlock() {
  if (source_ == nullptr) return false;
  crc_ = {};
  if (given_ < filtered_) {
    payload_ = source_->Next(
        static_cast<std::size_t>(std::min<std::uint64_t>(kMostStoredBlock, filtered_ - given_)));
    if (payload_.empty()) {
      carried_ = source_->End().carried;
      return false;
    }
    const auto size = static_cast<std::uint16_t>(payload_.size());
    const auto inverse = static_cast<std::uint16_t>(~size);
    given_ += size;
    PutIdatHeader(head_.data(), 5 + std::uint32_t{size});
    head_[8] = given_ == filtered_ ? 1 : 0;
    head_[9] = static_cast<std::uint8_t>(size);
    head_[10] = static_cast<std::uint8_t>(size >> 8);
    head_[11] = static_cast<std::uint8_t>(inverse);
    head_[12] = static_cast<std::uint8_t>(inverse >> 8);
    Ready(13);
    step_ = Step::kPayload;
    return true;
  }
  if (!checkGiven_) {
    checkGiven_ = true;
    PutIdatHeader(head_.data(), 4);
    std::fill_n(head_.begin() + 8, 4, 0);
    Ready(12);
    step_ = Step::kTail;
    return true;
  }
  const PngIdatEnd end = source_->End();
  source_.reset();
  carried_ = end.carried;
  if (carried_ != nullptr || end.damaged) return false;
  return PassOn(end.following);
}

void PngFilteredStream::Ready(std::size_t size) {
  ready_ = std::span(head_.data(), size);
}

}  // namespace vistrama
