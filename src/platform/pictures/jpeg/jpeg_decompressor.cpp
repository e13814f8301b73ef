#include "platform/pictures/jpeg/jpeg_decompressor.h"

#include <algorithm>
#include <cstring>

#include "platform/common/exif_orientation.h"
#include "platform/picture_limits.h"
#include "platform/pictures/colour/colour_conversion.h"
#include "platform/pictures/row_scaler.h"
#include "runtime/failure.h"

#ifndef JCS_EXTENSIONS
#error "libjpeg-turbo is needed: it decodes straight to 32-bit pixels"
#endif

namespace vistrama {
namespace {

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
constexpr std::int64_t kMostScanBlocks = 16 * kMostDecoderBytes / std::int64_t{sizeof(JBLOCK)};

// libjpeg's memory besides the coefficients: row buffers and tables, a few rows of the
// widest picture at most. Its memory manager refuses to go past the two together, a
// second line of defence behind the checks on the header.
constexpr std::int64_t kMostOtherBytes = std::int64_t{16} << 20;

// A profile's parts are numbered in one byte.
constexpr size_t kMostIccSegments = 255;

void Silent(j_common_ptr) {}

unsigned NextByte(j_decompress_ptr info) {
  jpeg_source_mgr& source = *info->src;
  if (source.bytes_in_buffer == 0) source.fill_input_buffer(info);
  --source.bytes_in_buffer;
  return *source.next_input_byte++;
}

std::int64_t RoundedUp(JDIMENSION value, int multiple) {
  return (std::int64_t{value} + multiple - 1) / multiple * multiple;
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

}  // namespace

JpegDecompressor::JpegDecompressor(jpeg_source_mgr& source) : source_(source) {
  info_.err = jpeg_std_error(&errors_.manager);
  errors_.manager.error_exit = JumpBack;
  errors_.manager.output_message = Silent;
  progress_.manager.progress_monitor = CountScans;
}

// libjpeg reports an error by calling error_exit, which must not return: it jumps back to
// the decoding step that called libjpeg.
void JpegDecompressor::JumpBack(j_common_ptr info) {
  std::longjmp(reinterpret_cast<Errors*>(info->err)->back, 1);
}

// libjpeg reports its progress when it has read the header of a scan and at every row of
// blocks: a scan over the bounds is refused before its blocks are walked.
void JpegDecompressor::CountScans(j_common_ptr common) {
  auto* info = reinterpret_cast<j_decompress_ptr>(common);
  auto* count = reinterpret_cast<ScanCount*>(info->progress);
  if (info->input_scan_number == count->scan) return;
  count->scan = info->input_scan_number;
  for (int c = 0; c < info->comps_in_scan; ++c) {
    const jpeg_component_info& component = *info->cur_comp_info[c];
    count->blocks += std::int64_t{component.width_in_blocks} * component.height_in_blocks;
  }
  if (count->scan > kMostScans || count->blocks > kMostScanBlocks) {
    common->err->error_exit(common);
  }
}

// Every APP1 segment passes through here instead of libjpeg's own skipping. Only the
// first one that is Exif is kept, and of it at most kExifSegmentKept bytes; any other is
// told by its first bytes and skipped. A file of thousands of segments costs the time to
// read past them and no memory.
boolean JpegDecompressor::KeepFirstExif(j_decompress_ptr info) {
  static constexpr char kExifHeader[] = "Exif\0";
  static constexpr size_t kExifHeaderBytes = sizeof kExifHeader;
  auto* kept = &static_cast<SideData*>(info->client_data)->exif;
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

// Every APP2 segment passes through here. One that starts ICC_PROFILE is a part of the
// profile, numbered from 1 with the count of parts; the parts are kept until they come to
// more than a profile may take, when all of them are dropped and the rest passed over.
boolean JpegDecompressor::KeepIccSegment(j_decompress_ptr info) {
  static constexpr char kIccHeader[] = "ICC_PROFILE";
  static constexpr size_t kIccHeaderBytes = sizeof kIccHeader;
  IccKept& kept = static_cast<SideData*>(info->client_data)->icc;
  const unsigned high = NextByte(info);
  long left = static_cast<long>((high << 8) | NextByte(info)) - 2;
  std::uint8_t header[kIccHeaderBytes + 2];
  long read = 0;
  while (read < left && read < static_cast<long>(sizeof header)) {
    header[read++] = static_cast<std::uint8_t>(NextByte(info));
  }
  left -= read;
  const bool icc = read == static_cast<long>(sizeof header) &&
                   std::memcmp(header, kIccHeader, kIccHeaderBytes) == 0;
  if (icc && !kept.refused) {
    kept.bytes += static_cast<size_t>(left);
    if (kept.bytes > kMostColourProfileBytes || kept.segments.size() == kMostIccSegments) {
      kept.refused = true;
      kept.segments.clear();
      kept.numbers.clear();
    } else {
      std::vector<std::uint8_t> segment(static_cast<size_t>(left));
      for (std::uint8_t& byte : segment) byte = static_cast<std::uint8_t>(NextByte(info));
      left = 0;
      kept.segments.push_back(std::move(segment));
      kept.numbers.push_back(header[kIccHeaderBytes]);
      kept.count = header[kIccHeaderBytes + 1];
    }
  }
  if (left > 0) info->src->skip_input_data(info, left);
  return TRUE;
}

ColourSource JpegDecompressor::Colours() const {
  ColourSource colours;
  switch (info_.jpeg_color_space) {
    case JCS_GRAYSCALE:
      colours.samples = ColourSource::Samples::kGrey;
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      colours.samples = ColourSource::Samples::kCmyk;
      colours.invertedCmyk = true;
      break;
    default:
      break;
  }
  const IccKept& kept = side_.icc;
  const auto count = static_cast<size_t>(kept.count);
  if (kept.refused || count == 0 || kept.segments.size() != count) return colours;
  for (size_t number = 1; number <= count; ++number) {
    size_t found = 0;
    while (found < count && kept.numbers[found] != static_cast<int>(number)) ++found;
    if (found == count) {
      colours.icc.clear();
      return colours;
    }
    colours.icc.insert(colours.icc.end(), kept.segments[found].begin(), kept.segments[found].end());
  }
  return colours;
}

QSize JpegDecompressor::ReadHeader(bool keepSideData) {
  if (setjmp(errors_.back) != 0) Raise(FailureNumber::InvalidPicture);
  ReadHeaderSteps(keepSideData);
  return QSize(static_cast<int>(info_.image_width), static_cast<int>(info_.image_height));
}

std::optional<int> JpegDecompressor::Orientation() const {
  return ExifOrientation(side_.exif.bytes.data(), side_.exif.bytes.size());
}

void JpegDecompressor::ScaleTowards(QSize size) {
  if (setjmp(errors_.back) != 0) Raise(FailureNumber::InvalidPicture);
  ScaleSteps(size);
}

void JpegDecompressor::ScaleAs(const Scale& scale) {
  if (setjmp(errors_.back) != 0) Raise(FailureNumber::InvalidPicture);
  cmyk_ = info_.jpeg_color_space == JCS_CMYK || info_.jpeg_color_space == JCS_YCCK;
  info_.out_color_space = scale.colours;
  info_.scale_num = scale.num;
  info_.scale_denom = scale.denom;
  jpeg_calc_output_dimensions(&info_);
}

void JpegDecompressor::Start() {
  if (setjmp(errors_.back) != 0) Raise(FailureNumber::InvalidPicture);
  jpeg_start_decompress(&info_);
  scratch_ = (*info_.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info_), JPOOL_IMAGE,
                                        info_.output_width * kChannels,
                                        static_cast<JDIMENSION>(info_.rec_outbuf_height));
}

void JpegDecompressor::ReadRows(const JpegRowSink& sink, JDIMENSION end, std::stop_token stop) {
  if (setjmp(errors_.back) != 0) Raise(FailureNumber::InvalidPicture);
  ReadRowsSteps(sink, end, stop);
}

void JpegDecompressor::Finish() {
  if (setjmp(errors_.back) != 0) Raise(FailureNumber::InvalidPicture);
  jpeg_finish_decompress(&info_);
}

void JpegDecompressor::ReadHeaderSteps(bool keepSideData) {
  jpeg_create_decompress(&info_);
  info_.mem->max_memory_to_use = kMostDecoderBytes + kMostOtherBytes;
  info_.progress = &progress_.manager;
  info_.src = &source_;
  info_.client_data = &side_;
  if (keepSideData) {
    jpeg_set_marker_processor(&info_, JPEG_APP0 + 1, KeepFirstExif);
    jpeg_set_marker_processor(&info_, JPEG_APP0 + 2, KeepIccSegment);
  }
  jpeg_read_header(&info_, TRUE);
  const std::int64_t pixels = std::int64_t{info_.image_width} * info_.image_height;
  if (pixels <= 0 || pixels > kMostPicturePixels || CoefficientBytes() > kMostDecoderBytes) {
    info_.err->error_exit(reinterpret_cast<j_common_ptr>(&info_));
  }
}

// The memory libjpeg takes to keep the coefficients of the whole picture, which it
// does when they come in more than one scan (progressive, or colours scan by scan):
// a block of 64 two-byte coefficients for every 8 x 8 samples of each component,
// rounded up to whole units of its sampling.
std::int64_t JpegDecompressor::CoefficientBytes() const {
  if (!jpeg_has_multiple_scans(const_cast<j_decompress_ptr>(&info_))) return 0;
  std::int64_t bytes = 0;
  for (int c = 0; c < info_.num_components; ++c) {
    const jpeg_component_info& component = info_.comp_info[c];
    bytes += RoundedUp(component.width_in_blocks, component.h_samp_factor) *
             RoundedUp(component.height_in_blocks, component.v_samp_factor) *
             std::int64_t{sizeof(JBLOCK)};
  }
  return bytes;
}

void JpegDecompressor::ScaleSteps(QSize size) {
  cmyk_ = info_.jpeg_color_space == JCS_CMYK || info_.jpeg_color_space == JCS_YCCK;
  info_.out_color_space = cmyk_ ? JCS_CMYK : JCS_EXT_BGRX;
  info_.scale_denom = kLargestScale;
  for (int scale = 1; scale <= kLargestScale; scale *= 2) {
    info_.scale_num = static_cast<unsigned>(scale);
    jpeg_calc_output_dimensions(&info_);
    if (Scaled().width() >= size.width() && Scaled().height() >= size.height()) return;
  }
  info_.err->error_exit(reinterpret_cast<j_common_ptr>(&info_));
}

// Rows that go straight into the picture are decoded there; the others come a few at a
// time through the scratch rows. CMYK rows, and rows whose conversion asks for it, are
// converted to the screen's colours as they come.
void JpegDecompressor::ReadRowsSteps(const JpegRowSink& sink, JDIMENSION end,
                                     const std::stop_token& stop) {
  while (info_.output_scanline < end && !stop.stop_requested()) {
    const JDIMENSION at = info_.output_scanline;
    if (sink.scaler == nullptr && at >= sink.firstKept) {
      JSAMPROW row = sink.bits + static_cast<std::ptrdiff_t>(sink.firstRow + at) * sink.stride;
      if (jpeg_read_scanlines(&info_, &row, 1) == 1) ToBgrx(row, sink.colour);
      continue;
    }
    JDIMENSION wanted = std::min(static_cast<JDIMENSION>(info_.rec_outbuf_height), end - at);
    if (sink.scaler == nullptr) wanted = std::min(wanted, sink.firstKept - at);
    const JDIMENSION read = jpeg_read_scanlines(&info_, scratch_, wanted);
    for (JDIMENSION row = 0; row < read; ++row) {
      if (at + row < sink.firstKept || sink.scaler == nullptr) continue;
      ToBgrx(scratch_[row], sink.colour);
      sink.scaler->AddRow(scratch_[row]);
    }
  }
}

void JpegDecompressor::ToBgrx(JSAMPLE* row, const ColourConversion* colour) const {
  const auto width = static_cast<int>(info_.output_width);
  if (colour != nullptr && colour->BeforeScaling()) {
    colour->Convert(row, row, width);
  } else if (cmyk_) {
    CmykToBgrx(row, info_.output_width);
  }
}

}  // namespace vistrama
