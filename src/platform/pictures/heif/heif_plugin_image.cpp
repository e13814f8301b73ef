#include "platform/pictures/heif/heif_plugin_image.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

namespace vistrama {
namespace {

struct ImageDeleter {
  void operator()(heif_image* image) const { heif_image_release(image); }
};
struct NclxDeleter {
  void operator()(heif_color_profile_nclx* nclx) const { heif_nclx_color_profile_free(nclx); }
};

constexpr int kMostBits = 16;

heif_error WithColour(heif_image& image, const CodecColour& colour) {
  const std::unique_ptr<heif_color_profile_nclx, NclxDeleter> nclx(heif_nclx_color_profile_alloc());
  if (nclx == nullptr) {
    return HeifFailure(heif_error_Memory_allocation_error, heif_suberror_Unspecified,
                       "no memory for the colour profile");
  }
  // Code points this libheif does not know keep the profile's defaults, as for a stream
  // that says nothing.
  heif_nclx_color_profile_set_color_primaries(nclx.get(),
                                              static_cast<std::uint16_t>(colour.primaries));
  heif_nclx_color_profile_set_transfer_characteristics(nclx.get(),
                                                       static_cast<std::uint16_t>(colour.transfer));
  heif_nclx_color_profile_set_matrix_coefficients(nclx.get(),
                                                  static_cast<std::uint16_t>(colour.matrix));
  nclx->full_range_flag = colour.fullRange ? 1 : 0;
  return heif_image_set_nclx_color_profile(&image, nclx.get());
}

}  // namespace

void DeliveredFrames::Add(int width, int height) {
  const std::lock_guard lock(mutex_);
  ++count_;
  const std::pair size(width, height);
  if (std::find(sizes_.begin(), sizes_.end(), size) == sizes_.end()) sizes_.push_back(size);
}

std::int64_t DeliveredFrames::Count() const {
  const std::lock_guard lock(mutex_);
  return count_;
}

std::vector<std::pair<int, int>> DeliveredFrames::Sizes() const {
  const std::lock_guard lock(mutex_);
  return sizes_;
}

heif_error HeifFailure(heif_error_code code, heif_suberror_code subcode, const char* message) {
  return heif_error{code, subcode, message};
}

heif_error DeliveredAsDeclared(const CodedStream& stream, heif_error decoded, heif_image** out) {
  if (decoded.code != heif_error_Ok) return decoded;
  if (!stream.AsDeclared(**out)) {
    heif_image_release(*out);
    *out = nullptr;
    return HeifFailure(heif_error_Decoder_plugin_error, heif_suberror_Unspecified,
                       "a frame of a size its item does not declare");
  }
  stream.Delivered(**out);
  return decoded;
}

heif_error NewCodedStream(void** decoder, const CodecTerms& terms) {
  auto* const stream = new (std::nothrow) CodedStream;
  *decoder = stream;
  if (stream == nullptr) {
    return HeifFailure(heif_error_Memory_allocation_error, heif_suberror_Unspecified,
                       "no memory for a decoder");
  }
  stream->terms = terms;
  return heif_error{heif_error_Ok, heif_suberror_Unspecified, "Success"};
}

void FreeCodedStream(void* decoder) {
  delete static_cast<CodedStream*>(decoder);
}

void SetStrictDecoding(void* decoder, int flag) {
  static_cast<CodedStream*>(decoder)->strict = flag != 0;
}

heif_error PushCodedData(void* decoder, const void* data, std::size_t size) {
  std::vector<std::uint8_t>& stream = static_cast<CodedStream*>(decoder)->bytes;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  try {
    stream.insert(stream.end(), bytes, bytes + size);
  } catch (const std::bad_alloc&) {
    return HeifFailure(heif_error_Memory_allocation_error, heif_suberror_Unspecified,
                       "no memory for the coded stream");
  } catch (const std::length_error&) {
    return HeifFailure(heif_error_Memory_allocation_error, heif_suberror_Unspecified,
                       "no memory for the coded stream");
  }
  return heif_error{heif_error_Ok, heif_suberror_Unspecified, "Success"};
}

heif_decoder_plugin OwnDecoderPlugin(const char* (*name)(),
                                     int (*supports)(heif_compression_format),
                                     heif_error (*make)(void**),
                                     heif_error (*decode)(void*, heif_image**), const char* id) {
  constexpr int kPluginInterface = 3;
  return heif_decoder_plugin{
      kPluginInterface, name,          nullptr, nullptr,           supports, make,
      FreeCodedStream,  PushCodedData, decode,  SetStrictDecoding, id};
}

heif_error CopiedPlanarImage(heif_chroma chroma, const CodecPlane* planes,
                             const CodecColour& colour, heif_image** out) {
  *out = nullptr;
  if (planes[0].width <= 0 || planes[0].height <= 0) {
    return HeifFailure(heif_error_Decoder_plugin_error, heif_suberror_Invalid_image_size,
                       "the codec delivered an empty frame");
  }
  const bool monochrome = chroma == heif_chroma_monochrome;
  heif_image* created = nullptr;
  heif_error error = heif_image_create(
      planes[0].width, planes[0].height,
      monochrome ? heif_colorspace_monochrome : heif_colorspace_YCbCr, chroma, &created);
  if (error.code != heif_error_Ok) return error;
  std::unique_ptr<heif_image, ImageDeleter> image(created);

  static constexpr heif_channel kChannels[] = {heif_channel_Y, heif_channel_Cb, heif_channel_Cr};
  const int planeCount = monochrome ? 1 : 3;
  for (int index = 0; index < planeCount; ++index) {
    const CodecPlane& plane = planes[index];
    if (plane.rows == nullptr || plane.width <= 0 || plane.height <= 0) {
      return HeifFailure(heif_error_Decoder_plugin_error, heif_suberror_Unspecified,
                         "the codec delivered a frame without its planes");
    }
    if (plane.bits < 1 || plane.bits > kMostBits) {
      return HeifFailure(heif_error_Decoder_plugin_error, heif_suberror_Unsupported_bit_depth,
                         "the codec delivered samples of an unsupported depth");
    }
    const std::size_t sampleBytes = plane.bits > 8 ? 2 : 1;
    error =
        heif_image_add_plane(image.get(), kChannels[index], plane.width, plane.height, plane.bits);
    if (error.code != heif_error_Ok) return error;
    int stride = 0;
    std::uint8_t* const to = heif_image_get_plane(image.get(), kChannels[index], &stride);
    if (to == nullptr) {
      return HeifFailure(heif_error_Memory_allocation_error, heif_suberror_Unspecified,
                         "no memory for a decoded plane");
    }
    const std::size_t rowBytes = static_cast<std::size_t>(plane.width) * sampleBytes;
    for (int y = 0; y < plane.height; ++y) {
      std::memcpy(to + static_cast<std::ptrdiff_t>(y) * stride, plane.rows + y * plane.stride,
                  rowBytes);
    }
  }
  error = WithColour(*image, colour);
  if (error.code != heif_error_Ok) return error;
  *out = image.release();
  return heif_error{heif_error_Ok, heif_suberror_Unspecified, "Success"};
}

}  // namespace vistrama
