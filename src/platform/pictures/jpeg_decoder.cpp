#include "platform/pictures/jpeg_decoder.h"

// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/common/exif_orientation.h"
#include "platform/pictures/buffers.h"
#include "platform/pictures/limits.h"
#include "platform/pictures/orientation.h"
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

// Every scan walks all the blocks of its components again, even one that carries no
// data, so a file of thousands of empty scans would keep the show busy for minutes;
// libjpeg-turbo's own tools guard against it with a bound on scans. Encoders write 10
// scans for a colour progressive picture (libjpeg's own progression) and scan optimisers
// a few dozen, so 100 scans leave a wide margin. Few scans over a very large picture cost
// as much, so the blocks that the scans walk are bounded too: those progressions walk
// each block 3 to 6 times, 16 walks of the largest picture that the coefficient limit
// lets through take about a second.
constexpr int kMostScans = 100;
constexpr qint64 kMostScanBlocks = 16 * kMostDecoderBytes / qint64{sizeof(JBLOCK)};

// libjpeg's memory besides the coefficients: row buffers and tables, a few rows of the
// widest picture at most. Its memory manager refuses to go past the two together, a
// second line of defence behind the checks on the header.
constexpr qint64 kMostOtherBytes = qint64{16} << 20;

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

// The scans libjpeg has started and the blocks they walk.
struct ScanCount {
  jpeg_progress_mgr manager;
  int scan;
  qint64 blocks;
};

// libjpeg reports its progress when it has read the header of a scan and at every row of
// blocks: a scan over the bounds is refused before its blocks are walked.
void CountScans(j_common_ptr common) {
  auto* info = reinterpret_cast<j_decompress_ptr>(common);
  auto* count = reinterpret_cast<ScanCount*>(info->progress);
  if (info->input_scan_number == count->scan) return;
  count->scan = info->input_scan_number;
  for (int c = 0; c < info->comps_in_scan; ++c) {
    const jpeg_component_info& component = *info->cur_comp_info[c];
    count->blocks += qint64{component.width_in_blocks} * component.height_in_blocks;
  }
  if (count->scan > kMostScans || count->blocks > kMostScanBlocks) {
    common->err->error_exit(common);
  }
}

// Hands libjpeg the file in pieces. A file that ends before its end-of-image marker is
// cut short, and refused: libjpeg's own readers would show the missing part grey.
struct Source {
  jpeg_source_mgr manager;
  QIODevice* file;
  JOCTET* piece;
};

void StartSource(j_decompress_ptr) {}

boolean FillPiece(j_decompress_ptr info) {
  auto* source = reinterpret_cast<Source*>(info->src);
  const qint64 read = source->file->read(reinterpret_cast<char*>(source->piece), kPieceBytes);
  if (read <= 0) info->err->error_exit(reinterpret_cast<j_common_ptr>(info));
  source->manager.next_input_byte = source->piece;
  source->manager.bytes_in_buffer = static_cast<size_t>(read);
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

// The first Exif segment, as far as the orientation needs it.
struct ExifKept {
  std::vector<unsigned char> bytes;
  bool found = false;
};

unsigned NextByte(j_decompress_ptr info) {
  jpeg_source_mgr& source = *info->src;
  if (source.bytes_in_buffer == 0) source.fill_input_buffer(info);
  --source.bytes_in_buffer;
  return *source.next_input_byte++;
}

// Every APP1 segment passes through here instead of libjpeg's own skipping. Only the
// first one that is Exif is kept, and of it at most kExifSegmentKept bytes; any other is
// told by its first bytes and skipped. A file of thousands of segments costs the time to
// read past them and no memory.
boolean KeepFirstExif(j_decompress_ptr info) {
  static constexpr char kExifHeader[] = "Exif\0";
  static constexpr size_t kExifHeaderBytes = sizeof kExifHeader;
  auto* kept = static_cast<ExifKept*>(info->client_data);
  const unsigned high = NextByte(info);
  long left = static_cast<long>((high << 8) | NextByte(info)) - 2;
  if (!kept->found) {
    std::vector<unsigned char>& bytes = kept->bytes;
    bytes.clear();
    const auto wanted =
        static_cast<size_t>(std::clamp(left, 0L, static_cast<long>(kExifSegmentKept)));
    while (bytes.size() < wanted) {
      bytes.push_back(static_cast<unsigned char>(NextByte(info)));
      --left;
      if (bytes.size() == kExifHeaderBytes &&
          std::memcmp(bytes.data(), kExifHeader, kExifHeaderBytes) != 0) {
        break;
      }
    }
    kept->found = bytes.size() >= kExifHeaderBytes &&
                  std::memcmp(bytes.data(), kExifHeader, kExifHeaderBytes) == 0;
    if (!kept->found) bytes.clear();
  }
  if (left > 0) info->src->skip_input_data(info, left);
  return TRUE;
}

qint64 RoundedUp(JDIMENSION value, int multiple) {
  return (qint64{value} + multiple - 1) / multiple * multiple;
}

// Adobe's CMYK, as print workflows write it, holds 255 minus the ink: each colour is its
// own byte times the black byte. In place, CMYK to BGRX.
void CmykToBgrx(JSAMPLE* row, JDIMENSION width) {
  for (JDIMENSION x = 0; x < width; ++x, row += kChannels) {
    const unsigned black = row[3];
    const auto cyan = static_cast<JSAMPLE>(row[0] * black / 255);
    row[0] = static_cast<JSAMPLE>(row[2] * black / 255);
    row[1] = static_cast<JSAMPLE>(row[1] * black / 255);
    row[2] = cyan;
    row[3] = 0xFF;
  }
}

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
    progress_.manager.progress_monitor = CountScans;
  }
  // Destroying a decompressor that was never created does nothing.
  ~Decompressor() { jpeg_destroy_decompress(&info_); }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;

  // Reads the header and checks it against the limits; raises Invalid picture for one
  // that libjpeg refuses or that is over them.
  QSize ReadHeader() {
    if (setjmp(errors_.back) != 0) Raise(FailureNumber::InvalidPicture);
    ReadHeaderSteps();
    return QSize(static_cast<int>(info_.image_width), static_cast<int>(info_.image_height));
  }

  // The orientation that the first Exif segment gives, once the header is read.
  std::optional<int> Orientation() const {
    return ExifOrientation(exif_.bytes.data(), exif_.bytes.size());
  }

  // Picks the scale for `size`, no larger than the stored size.
  void ScaleTowards(QSize size) {
    if (setjmp(errors_.back) != 0) Raise(FailureNumber::InvalidPicture);
    ScaleSteps(size);
  }

  QSize Scaled() const {
    return QSize(static_cast<int>(info_.output_width), static_cast<int>(info_.output_height));
  }

  // Decodes every row into `pixels`, through `scaler` unless they have the same size;
  // raises Invalid picture when libjpeg fails.
  void Decode(QImage& pixels, RowScaler& scaler) {
    if (setjmp(errors_.back) != 0) Raise(FailureNumber::InvalidPicture);
    DecodeSteps(pixels, scaler);
  }

 private:
  void ReadHeaderSteps() {
    jpeg_create_decompress(&info_);
    info_.mem->max_memory_to_use = kMostDecoderBytes + kMostOtherBytes;
    info_.progress = &progress_.manager;
    info_.src = &source_.manager;
    info_.client_data = &exif_;
    jpeg_set_marker_processor(&info_, JPEG_APP0 + 1, KeepFirstExif);
    jpeg_read_header(&info_, TRUE);
    const qint64 pixels = qint64{info_.image_width} * info_.image_height;
    if (pixels <= 0 || pixels > kMostPicturePixels || CoefficientBytes() > kMostDecoderBytes) {
      info_.err->error_exit(reinterpret_cast<j_common_ptr>(&info_));
    }
  }

  // The memory libjpeg takes to keep the coefficients of the whole picture, which it
  // does when they come in more than one scan (progressive, or colours scan by scan):
  // a block of 64 two-byte coefficients for every 8 x 8 samples of each component,
  // rounded up to whole units of its sampling.
  qint64 CoefficientBytes() const {
    if (!jpeg_has_multiple_scans(const_cast<j_decompress_ptr>(&info_))) return 0;
    qint64 bytes = 0;
    for (int c = 0; c < info_.num_components; ++c) {
      const jpeg_component_info& component = info_.comp_info[c];
      bytes += RoundedUp(component.width_in_blocks, component.h_samp_factor) *
               RoundedUp(component.height_in_blocks, component.v_samp_factor) *
               qint64{sizeof(JBLOCK)};
    }
    return bytes;
  }

  void ScaleSteps(QSize size) {
    cmyk_ = info_.jpeg_color_space == JCS_CMYK || info_.jpeg_color_space == JCS_YCCK;
    info_.out_color_space = cmyk_ ? JCS_CMYK : JCS_EXT_BGRX;
    info_.scale_denom = kLargestScale;
    for (int scale = 1; scale <= kLargestScale; scale *= 2) {
      info_.scale_num = static_cast<unsigned>(scale);
      jpeg_calc_output_dimensions(&info_);
      const QSize scaled = Scaled();
      if (scaled.width() >= size.width() && scaled.height() >= size.height()) return;
    }
    info_.err->error_exit(reinterpret_cast<j_common_ptr>(&info_));
  }

  void DecodeSteps(QImage& pixels, RowScaler& scaler) {
    jpeg_start_decompress(&info_);
    if (Scaled() == pixels.size()) {
      DecodeInto(pixels);
    } else {
      DecodeThrough(scaler);
    }
    jpeg_finish_decompress(&info_);
  }

  // Straight into the picture's own rows.
  void DecodeInto(QImage& pixels) {
    while (info_.output_scanline < info_.output_height) {
      JSAMPROW row = pixels.scanLine(static_cast<int>(info_.output_scanline));
      if (jpeg_read_scanlines(&info_, &row, 1) == 1 && cmyk_) CmykToBgrx(row, info_.output_width);
    }
  }

  void DecodeThrough(RowScaler& scaler) {
    JSAMPARRAY rows = (*info_.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info_),
                                                 JPOOL_IMAGE, info_.output_width * kChannels,
                                                 static_cast<JDIMENSION>(info_.rec_outbuf_height));
    while (info_.output_scanline < info_.output_height) {
      const JDIMENSION read =
          jpeg_read_scanlines(&info_, rows, static_cast<JDIMENSION>(info_.rec_outbuf_height));
      for (JDIMENSION row = 0; row < read; ++row) {
        if (cmyk_) CmykToBgrx(rows[row], info_.output_width);
        scaler.AddRow(rows[row]);
      }
    }
  }

  std::vector<JOCTET> piece_;
  jpeg_decompress_struct info_{};
  Errors errors_{};
  Source source_{};
  ScanCount progress_{};
  ExifKept exif_;
  bool cmyk_ = false;
};

}  // namespace

std::optional<DecodedPicture> DecodeJpeg(QIODevice& file, const DecodeSizeFor& decodeSizeFor) {
  if (!file.seek(0)) Raise(FailureNumber::InvalidPicture);
  Decompressor decompressor(file);
  const QSize stored = decompressor.ReadHeader();
  const int orientation = decompressor.Orientation().value_or(1);
  const bool turned = IsTurned(TransformationOf(orientation));
  const QSize size = Turned(decodeSizeFor(Turned(stored, turned)), turned);
  decompressor.ScaleTowards(size);
  QImage pixels = RecycledPicture(size);
  RowScaler scaler(decompressor.Scaled(), pixels);
  decompressor.Decode(pixels, scaler);
  return DecodedPicture{stored, std::move(pixels), orientation};
}

}  // namespace vistrama
