#include "platform/pictures/png/png_inflate_whole.h"

#include <libdeflate.h>

#include <algorithm>
#include <new>

namespace vistrama {
namespace {

class WholeSource final : public PngFilteredSource {
 public:
  WholeSource(std::unique_ptr<std::uint8_t[]> bytes, std::uint64_t size, PngIdatEnd end)
      : bytes_(std::move(bytes)), size_(size), end_(end) {}

  std::span<const std::uint8_t> Next(std::size_t most) override {
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(most, size_ - given_));
    const std::span<const std::uint8_t> next(bytes_.get() + given_, count);
    given_ += count;
    return next;
  }

  PngIdatEnd End() override { return end_; }

 private:
  std::unique_ptr<std::uint8_t[]> bytes_;
  std::uint64_t size_;
  std::uint64_t given_ = 0;
  PngIdatEnd end_;
};

struct FreeDecompressor {
  void operator()(libdeflate_decompressor* decompressor) const {
    libdeflate_free_decompressor(decompressor);
  }
};

}  // namespace

std::unique_ptr<PngFilteredSource> InflatePngWhole(QIODevice& file, std::uint32_t firstLength,
                                                   std::uint64_t filtered,
                                                   std::uint64_t mostBytes) {
  if (filtered >= mostBytes) return nullptr;
  // The picture data can be no longer than the rest of the file. The block is not
  // filled beforehand: the memory of what the data does not reach is never touched.
  const std::uint64_t fileLeft =
      static_cast<std::uint64_t>(std::max<qint64>(file.bytesAvailable(), 0));
  const auto most = static_cast<std::size_t>(std::min(fileLeft, mostBytes - filtered));
  std::unique_ptr<std::uint8_t[]> compressed(new std::uint8_t[most]);
  PngIdatReader idat(file, firstLength);
  const std::size_t size = idat.Read(compressed.get(), most);
  std::uint8_t beyond = 0;
  if (size == most && idat.Read(&beyond, 1) > 0) return nullptr;
  if (idat.Damaged()) return nullptr;
  std::unique_ptr<libdeflate_decompressor, FreeDecompressor> decompressor(
      libdeflate_alloc_decompressor());
  if (decompressor == nullptr) throw std::bad_alloc();
  std::unique_ptr<std::uint8_t[]> inflated(new std::uint8_t[filtered]);
  std::size_t inflatedSize = 0;
  const libdeflate_result result = libdeflate_zlib_decompress_ex(
      decompressor.get(), compressed.get(), size, inflated.get(), filtered, nullptr, &inflatedSize);
  if (result != LIBDEFLATE_SUCCESS || inflatedSize != filtered) return nullptr;
  return std::make_unique<WholeSource>(std::move(inflated), filtered,
                                       PngIdatEnd{false, idat.Following(), nullptr});
}

}  // namespace vistrama
