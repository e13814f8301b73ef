#include "platform/pictures/png_decoder.h"

#include <png.h>

#include <new>
#include <vector>

#include "platform/pictures/buffers.h"
#include "platform/pictures/row_scaler.h"
#include "runtime/failure.h"

namespace vistrama {
namespace {

constexpr int kChannels = 4;

// libpng reports an error by calling this, which must not return: it jumps back to the
// decoding step that called libpng. Warnings are not shown.
[[noreturn]] void JumpBack(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}

void Silent(png_structp, png_const_charp) {}

void ReadBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* file = static_cast<QIODevice*>(png_get_io_ptr(png));
  const auto wanted = static_cast<qint64>(length);
  if (file->read(reinterpret_cast<char*>(data), wanted) != wanted) png_error(png, "cut short");
}

// The reader and what it reads from; destroyed whatever way decoding ends.
class PngReader {
 public:
  explicit PngReader(QIODevice& file)
      : png_(png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, JumpBack, Silent)),
        info_(png_ == nullptr ? nullptr : png_create_info_struct(png_)) {
    if (info_ == nullptr) {
      png_destroy_read_struct(&png_, nullptr, nullptr);
      throw std::bad_alloc();
    }
    png_set_read_fn(png_, &file, ReadBytes);
  }
  ~PngReader() { png_destroy_read_struct(&png_, &info_, nullptr); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  // Reads the header and asks for 8-bit BGRX rows; false when this PNG is not decoded
  // here.
  bool Prepare(QSize size) {
    if (setjmp(png_jmpbuf(png_)) != 0) Raise(FailureNumber::InvalidPicture);
    return PrepareSteps(size);
  }

  QSize Stored() const {
    return QSize(static_cast<int>(png_get_image_width(png_, info_)),
                 static_cast<int>(png_get_image_height(png_, info_)));
  }

  // Decodes every row into `scaler` through `row`; raises Invalid picture when libpng
  // fails.
  void Decode(RowScaler& scaler, png_bytep row) {
    if (setjmp(png_jmpbuf(png_)) != 0) Raise(FailureNumber::InvalidPicture);
    DecodeSteps(scaler, row);
  }

 private:
  bool PrepareSteps(QSize size) {
    png_read_info(png_, info_);
    const int type = png_get_color_type(png_, info_);
    if ((type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png_, info_, PNG_INFO_tRNS) != 0 ||
        png_get_interlace_type(png_, info_) != PNG_INTERLACE_NONE) {
      return false;
    }
    const QSize stored = Stored();
    if (stored.width() < size.width() || stored.height() < size.height()) return false;
    if (png_get_bit_depth(png_, info_) == 16) png_set_strip_16(png_);
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png_);
    if (type == PNG_COLOR_TYPE_GRAY) {
      png_set_expand_gray_1_2_4_to_8(png_);
      png_set_gray_to_rgb(png_);
    }
    png_set_bgr(png_);
    png_set_filler(png_, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png_, info_);
    return png_get_rowbytes(png_, info_) == static_cast<size_t>(stored.width()) * kChannels;
  }

  void DecodeSteps(RowScaler& scaler, png_bytep row) {
    const png_uint_32 rows = png_get_image_height(png_, info_);
    for (png_uint_32 y = 0; y < rows; ++y) {
      png_read_row(png_, row, nullptr);
      scaler.AddRow(row);
    }
  }

  png_structp png_;
  png_infop info_;
};

}  // namespace

std::optional<QImage> DecodePngAtSize(QIODevice& file, QSize size) {
  const qint64 resume = file.pos();
  if (!file.seek(0)) Raise(FailureNumber::InvalidPicture);
  PngReader reader(file);
  if (!reader.Prepare(size)) {
    if (!file.seek(resume)) Raise(FailureNumber::InvalidPicture);
    return std::nullopt;
  }
  QImage pixels = RecycledImage(size, QImage::Format_RGB32);
  if (pixels.isNull()) throw std::bad_alloc();
  std::vector<png_byte> row(static_cast<size_t>(reader.Stored().width()) * kChannels);
  RowScaler scaler(reader.Stored(), pixels);
  reader.Decode(scaler, row.data());
  return pixels;
}

}  // namespace vistrama
