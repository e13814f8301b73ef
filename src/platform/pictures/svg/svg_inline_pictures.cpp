#include "platform/pictures/svg/svg_inline_pictures.h"

#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "platform/picture_limits.h"
#include "platform/pictures/gif_decoder.h"
#include "platform/pictures/jpeg/jpeg_decoder.h"
#include "platform/pictures/orientation.h"
#include "platform/pictures/picture_formats.h"
#include "platform/pictures/png/png_decoder.h"
#include "platform/pictures/webp_decoder.h"
#include "runtime/failure.h"

namespace vistrama {
namespace {

// What the pictures of one drawing may take together, as Qt keeps them: 32 MiB, four
// screens of 1920 x 1080.
constexpr std::int64_t kMostInlinePixels = std::int64_t{1} << 23;

// zlib's fastest level: the picture is made to be read once, right away.
constexpr int kPngQuality = 80;

// The bytes of a data URL ("data:image/png;base64,...": base64 or percent-encoded); none
// without its comma.
std::optional<QByteArray> DataUrlBytes(QByteArrayView url) {
  const qsizetype comma = url.indexOf(',');
  if (comma < 0) return std::nullopt;
  const QByteArrayView data = url.sliced(comma + 1);
  if (url.first(comma).toByteArray().toLower().endsWith(";base64")) {
    return QByteArray::fromBase64(data.toByteArray());
  }
  return QByteArray::fromPercentEncoding(data.toByteArray());
}

PictureDecoder DecoderOfContent(const QByteArray& bytes) {
  const PictureFormat* format = PictureFormatOf(std::string_view(
      bytes.constData(), static_cast<std::size_t>(std::min<qsizetype>(bytes.size(), kHeadBytes))));
  if (format == nullptr) return nullptr;
  if (format->name == "png") return DecodePng;
  if (format->name == "jpeg") return DecodeJpeg;
  if (format->name == "gif") return DecodeGif;
  if (format->name == "webp") return DecodeWebp;
  return nullptr;
}

QByteArray PngDataUrl(const QImage& picture) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!picture.save(&buffer, "PNG", kPngQuality)) return {};
  return "data:image/png;base64," + png.toBase64();
}

}  // namespace

InlinePictures::InlinePictures(QSize canvas, int count)
    : mostPixels_(std::min(std::int64_t{canvas.width()} * canvas.height(),
                           kMostInlinePixels / std::max(count, 1))) {}

QSize InlinePictures::Fitted(QSize stored) const {
  const double pixels = static_cast<double>(stored.width()) * stored.height();
  const double scale = std::min(1.0, std::sqrt(static_cast<double>(mostPixels_) / pixels));
  return QSize(std::max(1, static_cast<int>(stored.width() * scale)),
               std::max(1, static_cast<int>(stored.height() * scale)));
}

QByteArray InlinePictures::Drawn(QByteArrayView dataUrl) {
  std::optional<QByteArray> bytes = DataUrlBytes(dataUrl);
  if (!bytes) return {};
  const PictureDecoder decode = DecoderOfContent(*bytes);
  if (decode == nullptr) return {};
  QBuffer file(&*bytes);
  file.open(QIODevice::ReadOnly);
  bool overLimit = false;
  try {
    std::optional<DecodedPicture> decoded =
        decode(file, DecodeRequest{[&](QSize stored) {
                 storedPixels_ += std::int64_t{stored.width()} * stored.height();
                 if (stored.isEmpty() || storedPixels_ > kMostPicturePixels) {
                   overLimit = !stored.isEmpty();
                   Raise(FailureNumber::InvalidPicture);
                 }
                 return Fitted(stored);
               }});
    if (!decoded) return {};
    return PngDataUrl(Upright(std::move(decoded->pixels), TransformationOf(decoded->orientation)));
  } catch (const Failure&) {
    if (overLimit) throw;
    return {};
  }
}

}  // namespace vistrama
