#include "platform/pictures/jpeg_decoder.h"

// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <csetjmp>
#include <new>
#include <vector>

#include "platform/pictures/buffers.h"
#include "platform/pictures/row_scaler.h"
#include "runtime/failure.h"

#ifndef JCS_EXTENSIONS
#error "libjpeg-turbo is needed: it decodes straight to 32-bit pixels"
#endif

namespace vistrama {
namespace {

constexpr qint64 kPieceBytes = qint64{64} << 10;
constexpr int kLargestScale = 8;
constexpr int kChannels = 4;

// libjpeg reports an error by calling error_exit, which must not return: it jumps back to
// the decoding step that called libjpeg. Warnings (corrupt data that libjpeg gets over)
// are not shown.
struct Errors {
  jpeg_error_mgr manager;
  std::jmp_buf back;
};

[[noreturn]] void JumpBack(j_common_ptr info) {
  std::longjmp(reinterpret_cast<Errors*>(info->err)->back, 1);
}

void Silent(j_common_ptr) {}

// Hands libjpeg the file in pieces; a file that ends early ends as if its end-of-image
// marker had come, as libjpeg's own readers do.
struct Source {
  jpeg_source_mgr manager;
  QIODevice* file;
  JOCTET* piece;
};

void StartSource(j_decompress_ptr) {}

boolean FillPiece(j_decompress_ptr info) {
  auto* source = reinterpret_cast<Source*>(info->src);
  static const JOCTET kEnd[] = {0xFF, JPEG_EOI};
  const qint64 read = source->file->read(reinterpret_cast<char*>(source->piece), kPieceBytes);
  if (read <= 0) {
    source->manager.next_input_byte = kEnd;
    source->manager.bytes_in_buffer = sizeof kEnd;
  } else {
    source->manager.next_input_byte = source->piece;
    source->manager.bytes_in_buffer = static_cast<size_t>(read);
  }
  return TRUE;
}

void SkipBytes(j_decompress_ptr info, long count) {
  jpeg_source_mgr& manager = *info->src;
  while (count > static_cast<long>(manager.bytes_in_buffer)) {
    count -= static_cast<long>(manager.bytes_in_buffer);
    manager.fill_input_buffer(info);
  }
  if (count <= 0) return;
  manager.next_input_byte += count;
  manager.bytes_in_buffer -= static_cast<size_t>(count);
}

void EndSource(j_decompress_ptr) {}

// The decompressor and what it reads from; destroyed whatever way decoding ends.
class Decompressor {
 public:
  explicit Decompressor(QIODevice& file) : piece_(static_cast<size_t>(kPieceBytes)) {
    info_.err = jpeg_std_error(&errors_.manager);
    errors_.manager.error_exit = JumpBack;
    errors_.manager.output_message = Silent;
    source_.manager.init_source = StartSource;
    source_.manager.fill_input_buffer = FillPiece;
    source_.manager.skip_input_data = SkipBytes;
    source_.manager.resync_to_restart = jpeg_resync_to_restart;
    source_.manager.term_source = EndSource;
    source_.file = &file;
    source_.piece = piece_.data();
  }
  // Destroying a decompressor that was never created does nothing.
  ~Decompressor() { jpeg_destroy_decompress(&info_); }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;

  // Reads the header and picks the scale; false when this JPEG is not decoded here.
  bool Prepare(QSize size) {
    if (setjmp(errors_.back) != 0) Raise(FailureNumber::InvalidPicture);
    return PrepareSteps(size);
  }

  QSize Scaled() const {
    return QSize(static_cast<int>(info_.output_width), static_cast<int>(info_.output_height));
  }

  // Decodes every row into `scaler`; raises Invalid picture when libjpeg fails.
  void Decode(RowScaler& scaler) {
    if (setjmp(errors_.back) != 0) Raise(FailureNumber::InvalidPicture);
    DecodeSteps(scaler);
  }

 private:
  bool PrepareSteps(QSize size) {
    jpeg_create_decompress(&info_);
    info_.src = &source_.manager;
    jpeg_read_header(&info_, TRUE);
    if (info_.jpeg_color_space == JCS_CMYK || info_.jpeg_color_space == JCS_YCCK) return false;
    info_.out_color_space = JCS_EXT_BGRX;
    info_.scale_denom = kLargestScale;
    for (int scale = 1; scale <= kLargestScale; scale *= 2) {
      info_.scale_num = static_cast<unsigned>(scale);
      jpeg_calc_output_dimensions(&info_);
      const QSize scaled = Scaled();
      if (scaled.width() >= size.width() && scaled.height() >= size.height()) return true;
    }
    return false;
  }

  void DecodeSteps(RowScaler& scaler) {
    jpeg_start_decompress(&info_);
    JSAMPARRAY rows = (*info_.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info_),
                                                 JPOOL_IMAGE, info_.output_width * kChannels,
                                                 static_cast<JDIMENSION>(info_.rec_outbuf_height));
    while (info_.output_scanline < info_.output_height) {
      const JDIMENSION read =
          jpeg_read_scanlines(&info_, rows, static_cast<JDIMENSION>(info_.rec_outbuf_height));
      for (JDIMENSION row = 0; row < read; ++row) scaler.AddRow(rows[row]);
    }
    jpeg_finish_decompress(&info_);
  }

  std::vector<JOCTET> piece_;
  jpeg_decompress_struct info_{};
  Errors errors_{};
  Source source_{};
};

}  // namespace

std::optional<QImage> DecodeJpegAtSize(QIODevice& file, QSize size) {
  const qint64 resume = file.pos();
  if (!file.seek(0)) Raise(FailureNumber::InvalidPicture);
  Decompressor decompressor(file);
  if (!decompressor.Prepare(size)) {
    if (!file.seek(resume)) Raise(FailureNumber::InvalidPicture);
    return std::nullopt;
  }
  QImage pixels = RecycledImage(size, QImage::Format_RGB32);
  if (pixels.isNull()) throw std::bad_alloc();
  RowScaler scaler(decompressor.Scaled(), pixels);
  decompressor.Decode(scaler);
  return pixels;
}

}  // namespace vistrama
