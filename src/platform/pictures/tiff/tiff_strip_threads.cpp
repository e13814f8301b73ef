#include "platform/pictures/tiff/tiff_strip_threads.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

#include "platform/picture_limits.h"
#include "runtime/failure.h"

namespace vistrama {
namespace {

// Bands decoded ahead of the one being handed on: enough for both threads to keep busy
// while the calling thread scales, few enough to keep the memory small.
constexpr std::uint32_t kSlots = 4;

// A larger strip is read a few rows at a time on one thread rather than held whole.
constexpr std::uint64_t kMostStripBytes = std::uint64_t{4} << 20;

// Beyond this many strips the directory's two arrays, held by each handle, weigh more
// than a second thread gains.
constexpr std::uint32_t kMostStrips = std::uint32_t{1} << 20;

// Decoding these costs enough a byte for a second thread to pay; the others (JPEG with
// its subsampled colours, fax, ...) stay on one thread.
bool WorthTwoThreads(std::uint16_t compression) {
  switch (compression) {
    case COMPRESSION_LZW:
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
    case COMPRESSION_PACKBITS:
    case COMPRESSION_NONE:
      return true;
    default:
      return false;
  }
}

std::uint32_t RowsOfStrip(const TiffBands& bands, std::uint32_t strip) {
  return std::min(bands.rowsPerStrip, bands.height - strip * bands.rowsPerStrip);
}

std::uint32_t FirstRowOfBand(const TiffBands& bands, std::uint32_t band) {
  return band * bands.stripsPerBand * bands.rowsPerStrip;
}

std::uint32_t RowsOfBand(const TiffBands& bands, std::uint32_t band) {
  return std::min(bands.stripsPerBand * bands.rowsPerStrip,
                  bands.height - FirstRowOfBand(bands, band));
}

bool DecodeBand(TIFF* tiff, const TiffBands& bands, std::uint32_t band, std::uint8_t* out) {
  const std::uint32_t first = band * bands.stripsPerBand;
  const std::uint32_t end = std::min(first + bands.stripsPerBand, bands.strips);
  for (std::uint32_t strip = first; strip < end; ++strip) {
    const auto bytes = static_cast<tmsize_t>(RowsOfStrip(bands, strip) * bands.scanline);
    if (TIFFReadEncodedStrip(tiff, strip, out, bytes) != bytes) return false;
    out += bytes;
  }
  return true;
}

// What both threads share, under its mutex: which band is claimed next, how many have been
// handed on, which slots hold a decoded band, and whether a band failed.
struct Ring {
  std::mutex mutex;
  std::condition_variable_any changed;
  std::uint32_t next = 0;
  std::uint32_t handedOn = 0;
  std::array<bool, kSlots> ready{};
  bool failed = false;
  std::exception_ptr failure;
};

class BandReader {
 public:
  explicit BandReader(const TiffBands& bands)
      : bands_(bands),
        bandBytes_(std::uint64_t{bands.stripsPerBand} * bands.rowsPerStrip * bands.scanline),
        slots_(std::make_unique_for_overwrite<std::uint8_t[]>(bandBytes_ * kSlots)) {}

  // Under the lock: the next band when its slot is free, else nothing.
  std::optional<std::uint32_t> Claim() {
    if (ring_.next >= bands_.count || ring_.next >= ring_.handedOn + kSlots) return std::nullopt;
    return ring_.next++;
  }

  // Decodes a claimed band outside the lock and marks it, under the lock again.
  void Decode(TIFF* tiff, std::uint32_t band, std::unique_lock<std::mutex>& lock) {
    lock.unlock();
    const bool decoded = DecodeBand(tiff, bands_, band, Slot(band));
    lock.lock();
    if (decoded) {
      ring_.ready[band % kSlots] = true;
    } else {
      ring_.failed = true;
    }
    ring_.changed.notify_all();
  }

  void Work(TIFF* tiff, const std::stop_token& stop) {
    try {
      std::unique_lock lock(ring_.mutex);
      while (ring_.changed.wait(lock, stop, [&] {
        return ring_.failed || ring_.next >= bands_.count || ring_.next < ring_.handedOn + kSlots;
      })) {
        const std::optional<std::uint32_t> band = Claim();
        if (ring_.failed || !band) return;
        Decode(tiff, *band, lock);
      }
    } catch (...) {
      const std::lock_guard lock(ring_.mutex);
      ring_.failure = std::current_exception();
      ring_.failed = true;
      ring_.changed.notify_all();
    }
  }

  // On the calling thread: waits for `band`, decoding later ones meanwhile when their
  // slots are free.
  const std::uint8_t* Await(TIFF* tiff, std::uint32_t band) {
    std::unique_lock lock(ring_.mutex);
    while (!ring_.failed && !ring_.ready[band % kSlots]) {
      if (const std::optional<std::uint32_t> claimed = Claim()) {
        Decode(tiff, *claimed, lock);
      } else {
        ring_.changed.wait(lock);
      }
    }
    if (ring_.failure) std::rethrow_exception(ring_.failure);
    if (ring_.failed) Raise(FailureNumber::InvalidPicture);
    return Slot(band);
  }

  void HandedOn(std::uint32_t band) {
    const std::lock_guard lock(ring_.mutex);
    ring_.ready[band % kSlots] = false;
    ++ring_.handedOn;
    ring_.changed.notify_all();
  }

 private:
  std::uint8_t* Slot(std::uint32_t band) { return slots_.get() + (band % kSlots) * bandBytes_; }

  const TiffBands& bands_;
  std::uint64_t bandBytes_;
  std::unique_ptr<std::uint8_t[]> slots_;
  Ring ring_;
};

}  // namespace

std::optional<TiffBands> TiffBandsFor(TIFF* tiff, std::uint64_t leastBandBytes,
                                      std::uint64_t alsoHeld) {
  std::uint16_t compression = COMPRESSION_NONE;
  std::uint32_t height = 0;
  std::uint32_t rowsPerStrip = 0;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
  if (TIFFIsTiled(tiff) != 0 || !WorthTwoThreads(compression) || height == 0) return std::nullopt;
  TiffBands bands;
  bands.height = height;
  bands.rowsPerStrip = std::clamp<std::uint32_t>(rowsPerStrip, 1, height);
  bands.strips = TIFFNumberOfStrips(tiff);
  bands.scanline = TIFFScanlineSize64(tiff);
  const std::uint64_t stripBytes = std::uint64_t{bands.rowsPerStrip} * bands.scanline;
  if (bands.strips < 2 || bands.strips > kMostStrips || bands.scanline == 0 ||
      bands.strips != (height - 1) / bands.rowsPerStrip + 1 || stripBytes > kMostStripBytes) {
    return std::nullopt;
  }
  bands.stripsPerBand = static_cast<std::uint32_t>(
      std::clamp<std::uint64_t>((leastBandBytes + stripBytes - 1) / stripBytes, 1, bands.strips));
  bands.count = (bands.strips - 1) / bands.stripsPerBand + 1;
  if (bands.count < 2) return std::nullopt;

  // libtiff holds a strip's compressed bytes whole, never more than the file holds.
  const std::uint64_t fileBytes = TIFFGetSizeProc(tiff)(TIFFClientdata(tiff));
  std::uint64_t mostCompressed = 0;
  for (std::uint32_t strip = 0; strip < bands.strips; ++strip) {
    mostCompressed = std::max(mostCompressed, TIFFGetStrileByteCount(tiff, strip));
  }
  const std::uint64_t perHandle =
      std::min(mostCompressed, fileBytes) + std::uint64_t{bands.strips} * 2 * sizeof(std::uint64_t);
  const std::uint64_t ring = std::uint64_t{kSlots} * bands.stripsPerBand * stripBytes;
  const std::uint64_t held = ring + 2 * perHandle + alsoHeld;
  if (held > static_cast<std::uint64_t>(kMostDecoderBytes)) return std::nullopt;
  bands.secondHandleBytes = kMostDecoderBytes - static_cast<std::int64_t>(held - perHandle);
  return bands;
}

void ReadTiffBands(TIFF* own, TIFF* other, const TiffBands& bands,
                   const std::function<void(const std::uint8_t* row)>& row) {
  BandReader reader(bands);
  const std::jthread worker([&](const std::stop_token& stop) { reader.Work(other, stop); });
  for (std::uint32_t band = 0; band < bands.count; ++band) {
    const std::uint8_t* rows = reader.Await(own, band);
    for (std::uint32_t r = 0; r < RowsOfBand(bands, band); ++r) row(rows + r * bands.scanline);
    reader.HandedOn(band);
  }
}

}  // namespace vistrama
