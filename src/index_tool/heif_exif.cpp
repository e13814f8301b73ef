#include "index_tool/heif_exif.h"

#include <libheif/heif.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace vistrama::index_tool {
namespace {

// An Exif block is one APP1 segment's worth at most.
constexpr size_t kMostExifBytes = size_t{64} << 10;
constexpr int kLongestSide = 16384;
// The block starts with the offset of the TIFF header past these four bytes.
constexpr size_t kOffsetBytes = 4;

struct ContextDeleter {
  void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleDeleter {
  void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};

}  // namespace

Exiv2::ExifData HeifExif(const std::string& path) {
  Exiv2::ExifData exif;
  const std::unique_ptr<heif_context, ContextDeleter> context(heif_context_alloc());
  if (context == nullptr) return exif;
  heif_context_set_maximum_image_size_limit(context.get(), kLongestSide);
  if (heif_context_read_from_file(context.get(), path.c_str(), nullptr).code != heif_error_Ok) {
    return exif;
  }
  heif_image_handle* primary = nullptr;
  if (heif_context_get_primary_image_handle(context.get(), &primary).code != heif_error_Ok) {
    return exif;
  }
  const std::unique_ptr<heif_image_handle, HandleDeleter> handle(primary);
  heif_item_id block = 0;
  if (heif_image_handle_get_list_of_metadata_block_IDs(handle.get(), "Exif", &block, 1) != 1) {
    return exif;
  }
  const size_t size = heif_image_handle_get_metadata_size(handle.get(), block);
  if (size <= kOffsetBytes || size > kMostExifBytes) return exif;
  std::vector<std::uint8_t> bytes(size);
  if (heif_image_handle_get_metadata(handle.get(), block, bytes.data()).code != heif_error_Ok) {
    return exif;
  }
  const std::uint32_t offset = std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
                               std::uint32_t{bytes[2]} << 8 | bytes[3];
  if (offset > size - kOffsetBytes) return exif;
  const size_t start = kOffsetBytes + offset;
  Exiv2::ExifParser::decode(exif, bytes.data() + start, static_cast<std::uint32_t>(size - start));
  return exif;
}

}  // namespace vistrama::index_tool
