#include "platform/pictures/jxl_kept_jpeg.h"

#include <QBuffer>
#include <algorithm>
#include <utility>

#include "platform/pictures/jpeg/jpeg_decoder.h"
#include "platform/pictures/orientation.h"
#include "runtime/failure.h"

namespace vistrama {
namespace {

constexpr std::int64_t kLeastJpegOutBytes = std::int64_t{64} << 10;

void Require(bool ok) {
  if (!ok) Raise(FailureNumber::InvalidPicture);
}

}  // namespace

JxlJpegOut::JxlJpegOut(JxlDecoder* jxl, JxlBoundedMemory& memory, std::int64_t fileBytes)
    : jxl_(jxl), memory_(memory) {
  Extend(std::max(fileBytes * 2, kLeastJpegOutBytes));
  Require(JxlDecoderSetJPEGBuffer(jxl_, Data(), static_cast<size_t>(Size())) == JXL_DEC_SUCCESS);
}

void JxlJpegOut::Grow() {
  const auto unused = static_cast<std::int64_t>(JxlDecoderReleaseJPEGBuffer(jxl_));
  const std::int64_t written = Size() - unused;
  Extend(Size());
  Require(JxlDecoderSetJPEGBuffer(jxl_, Data() + written, static_cast<size_t>(Size() - written)) ==
          JXL_DEC_SUCCESS);
}

QByteArray JxlJpegOut::Finished() {
  const auto unused = static_cast<std::int64_t>(JxlDecoderReleaseJPEGBuffer(jxl_));
  bytes_.resize(static_cast<qsizetype>(Size() - unused));
  return bytes_;
}

void JxlJpegOut::Extend(std::int64_t more) {
  Require(memory_.Take(more));
  bytes_.resize(static_cast<qsizetype>(Size() + more));
}

std::optional<DecodedPicture> DecodeKeptJpeg(QByteArray jpeg, QSize stored,
                                             std::uint32_t orientation,
                                             const DecodeRequest& request) {
  QBuffer buffer(&jpeg);
  Require(orientation >= 1 && orientation <= 8 && buffer.open(QIODevice::ReadOnly));
  const bool turned = IsTurned(TransformationOf(static_cast<int>(orientation)));
  // The JPEG decoder asks with the sides swapped where its Exif data says the picture
  // is turned; the file's orientation decides instead.
  DecodeRequest asked = request;
  asked.sizeFor = [&](QSize size) {
    return Turned(Turned(request.sizeFor(Turned(stored, turned)), turned), size != stored);
  };
  std::optional<DecodedPicture> decoded = DecodeJpeg(buffer, asked);
  Require(decoded.has_value() && decoded->stored == stored);
  decoded->orientation = static_cast<int>(orientation);
  decoded->report.jxlAsJpeg = true;
  return decoded;
}

}  // namespace vistrama
