#pragma once

// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <QSize>
#include <csetjmp>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <vector>

#include "platform/pictures/colour/colour_source.h"

namespace vistrama {

class ColourConversion;
class RowScaler;

// Where decoded rows go: straight into the picture's own rows when it has the decoded
// size, else through a scaler. A decoder that starts below the top of the picture says
// which picture row its first row is, and may decode rows that only prepare the ones it
// delivers.
struct JpegRowSink {
  std::uint8_t* bits = nullptr;
  std::ptrdiff_t stride = 0;
  RowScaler* scaler = nullptr;
  JDIMENSION firstRow = 0;
  JDIMENSION firstKept = 0;
  // The conversion of the picture's colours that CMYK rows, and rows whose conversion asks
  // for it, go through as they are decoded.
  const ColourConversion* colour = nullptr;
};

// One libjpeg decompressor under the picture limits, reading from `source`, which must
// outlive it. Every step raises Invalid picture when libjpeg fails; warnings (corrupt data
// that libjpeg gets over) are counted, not shown.
class JpegDecompressor {
 public:
  explicit JpegDecompressor(jpeg_source_mgr& source);
  // Destroying a decompressor that was never created does nothing.
  ~JpegDecompressor() { jpeg_destroy_decompress(&info_); }
  JpegDecompressor(const JpegDecompressor&) = delete;
  JpegDecompressor& operator=(const JpegDecompressor&) = delete;

  // Reads the header and checks it against the limits. With `keepSideData`, the first
  // Exif segment is kept for the orientation (at most kExifSegmentKept bytes of it), and
  // the ICC profile's segments (at most kMostColourProfileBytes in all); every other
  // marker segment is passed over.
  QSize ReadHeader(bool keepSideData);

  // The orientation that the first Exif segment gives, once the header is read.
  std::optional<int> Orientation() const;

  // The picture's colours as its header describes them: its samples and its ICC profile
  // when every segment of it came, in order, within the limit.
  ColourSource Colours() const;

  // Picks the scale for `size`, no larger than the stored size.
  void ScaleTowards(QSize size);

  // The scale and colours chosen, to be given to another decompressor of the same picture.
  struct Scale {
    unsigned num = 1;
    unsigned denom = 1;
    J_COLOR_SPACE colours = JCS_UNKNOWN;
  };
  Scale Chosen() const { return {info_.scale_num, info_.scale_denom, info_.out_color_space}; }
  void ScaleAs(const Scale& scale);

  QSize Scaled() const {
    return QSize(static_cast<int>(info_.output_width), static_cast<int>(info_.output_height));
  }
  const jpeg_decompress_struct& Info() const { return info_; }
  long Warnings() const { return errors_.manager.num_warnings; }

  void Start();
  // Decodes rows until the decoder's row `end`, or until `stop` is asked for.
  void ReadRows(const JpegRowSink& sink, JDIMENSION end, std::stop_token stop = {});
  // Reads what follows the last row, up to the end-of-image marker.
  void Finish();

 private:
  struct Errors {
    jpeg_error_mgr manager;
    std::jmp_buf back;
  };
  struct ScanCount {
    jpeg_progress_mgr manager;
    int scan;
    std::int64_t blocks;
  };
  struct ExifKept {
    std::vector<unsigned char> bytes;
    bool found = false;
  };
  // The ICC profile's segments as they came, each with its number and the count that it
  // gives; all are dropped once they come to more than the limit.
  struct IccKept {
    std::vector<std::vector<std::uint8_t>> segments;
    std::vector<int> numbers;
    int count = 0;
    std::size_t bytes = 0;
    bool refused = false;
  };
  struct SideData {
    ExifKept exif;
    IccKept icc;
  };

  [[noreturn]] static void JumpBack(j_common_ptr info);
  static void CountScans(j_common_ptr common);
  static boolean KeepFirstExif(j_decompress_ptr info);
  static boolean KeepIccSegment(j_decompress_ptr info);

  void ReadHeaderSteps(bool keepSideData);
  std::int64_t CoefficientBytes() const;
  void ScaleSteps(QSize size);
  void ReadRowsSteps(const JpegRowSink& sink, JDIMENSION end, const std::stop_token& stop);
  void ToBgrx(JSAMPLE* row, const ColourConversion* colour) const;

  jpeg_decompress_struct info_{};
  Errors errors_{};
  ScanCount progress_{};
  jpeg_source_mgr& source_;
  SideData side_;
  JSAMPARRAY scratch_ = nullptr;
  bool cmyk_ = false;
};

}  // namespace vistrama
