#pragma once

#include <png.h>

#include <QIODevice>
#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <span>

#include "platform/pictures/picture_decoder.h"
#include "platform/pictures/png/png_filtered_source.h"
#include "platform/pictures/png/png_idat.h"

namespace vistrama {

// The bytes libpng reads in place of a PNG file, so that its picture data is inflated
// apart from libpng, on another thread or all at once, while libpng still unfilters,
// converts and checks everything else. Every chunk but the IDAT chunks passes as it is;
// the IDAT chunks are replaced by stored (uncompressed) deflate blocks of the inflated
// data, which libpng only copies. The CRCs of the critical chunks are checked here (the
// stored blocks need none), those of the others by libpng; the stream's Adler-32 is not
// checked, as libpng does not check it once it has every row.
class PngFilteredStream {
 public:
  explicit PngFilteredStream(QIODevice& file) : file_(file) {}

  // libpng's read function, with the stream as its I/O pointer.
  static void Read(png_structp png, png_bytep data, size_t length);

  // Starts inflating once libpng has read the header and stopped at the first IDAT
  // chunk, and the header has passed the limits: `filtered` bytes of data in all, the
  // longest row `rowBytes`, the compressed and inflated data taking at most
  // `mostWholeBytes` to be inflated at once. Gives the way taken: kWhole or kRing.
  PngInflation Begin(PngInflation inflation, std::uint64_t filtered, std::size_t rowBytes,
                     std::uint64_t mostWholeBytes);

  // What stopped the inflating thread, to be raised on the caller's.
  std::exception_ptr Carried() const { return carried_; }

 private:
  enum class Step { kSignature, kPassHeader, kPassData, kPassCrc, kPayload, kTail, kNextBlock };

  bool Fill(std::uint8_t* out, std::size_t length);
  bool ReadFile(std::uint8_t* out, std::size_t length);
  bool TakeHeader();
  bool TakeCrc();
  bool NextBlock();
  bool PassOn(const PngChunkHeader& header);
  void Ready(std::size_t size);

  QIODevice& file_;
  Step step_ = Step::kSignature;
  std::span<const std::uint8_t> ready_;
  // A chunk's header, and what begins its data when it is made here.
  std::array<std::uint8_t, 16> head_{};
  std::array<std::uint8_t, 4> crc_{};
  std::span<const std::uint8_t> payload_;
  std::uint64_t passLeft_ = 8;
  bool critical_ = false;
  std::uint32_t runningCrc_ = 0;
  bool idatSeen_ = false;
  std::uint32_t firstLength_ = 0;
  std::uint64_t filtered_ = 0;
  std::uint64_t given_ = 0;
  bool checkGiven_ = false;
  std::unique_ptr<PngFilteredSource> source_;
  std::exception_ptr carried_;
};

}  // namespace vistrama
