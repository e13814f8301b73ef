#pragma once

#include <jxl/decode.h>

#include <QByteArray>
#include <QSize>
#include <cstdint>
#include <optional>

#include "platform/pictures/jxl_bounded_memory.h"
#include "platform/pictures/picture_decoder.h"

namespace vistrama {

// Where libjxl writes the JPEG that a JPEG XL file keeps losslessly: grown as libjxl asks,
// each step counted against the working memory that is left. Every step raises Invalid
// picture where libjxl refuses it or the memory runs out.
class JxlJpegOut {
 public:
  // For a file of `fileBytes`: the JPEG is about as large.
  JxlJpegOut(JxlDecoder* jxl, JxlBoundedMemory& memory, std::int64_t fileBytes);
  ~JxlJpegOut() { memory_.Give(Size()); }
  JxlJpegOut(const JxlJpegOut&) = delete;
  JxlJpegOut& operator=(const JxlJpegOut&) = delete;

  // libjxl has filled what it was given: twice as much, the bytes written kept.
  void Grow();
  // The JPEG, once libjxl has written all of it.
  QByteArray Finished();

 private:
  std::uint8_t* Data() { return reinterpret_cast<std::uint8_t*>(bytes_.data()); }
  std::int64_t Size() const { return static_cast<std::int64_t>(bytes_.size()); }
  void Extend(std::int64_t more);

  JxlDecoder* jxl_;
  JxlBoundedMemory& memory_;
  QByteArray bytes_;
};

// The JPEG that a JPEG XL file keeps, rebuilt, decoded as the show decodes any JPEG: scaled
// by libjpeg-turbo as it decodes, under the JPEG limits. The JPEG XL file's orientation
// (1 to 8) holds, as it does for its pixels, and so does its stored size: a JPEG of
// another size is damage.
std::optional<DecodedPicture> DecodeKeptJpeg(QByteArray jpeg, QSize stored,
                                             std::uint32_t orientation,
                                             const DecodeRequest& request);

}  // namespace vistrama
