#include "platform/pictures/png/png_decoder.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/common/exif_orientation.h"
#include "platform/picture_limits.h"
#include "platform/pictures/buffers.h"
#include "platform/pictures/colour/colour_conversion.h"
#include "platform/pictures/orientation.h"
#include "platform/pictures/png/png_filtered_stream.h"
#include "platform/pictures/row_scaler.h"
#include "runtime/failure.h"

namespace vistrama {
namespace {

constexpr int kChannels = 4;

// What libpng may keep of the chunks it is not told to pass over, and the largest chunk
// besides the picture data that it reads at all: a palette and a transparency table take
// under 1 KB, a colour profile some hundreds of KB.
constexpr png_uint_32 kMostKeptChunks = 16;
constexpr png_alloc_size_t kMostChunkBytes = png_alloc_size_t{8} << 20;

// The compressed and the inflated picture data that may be held at once to inflate them
// whole with libdeflate, which takes less CPU time than zlib: on a machine of one core
// up to 96 MiB (a 4000 x 3000 photo with an alpha
// channel takes 76 MB); with more, only as much as the ring would hold, since zlib on a
// second thread beside libpng ends sooner, with a core free or not, and holds the ring
// alone.
constexpr std::uint64_t kMostWholeInflateBytes = std::uint64_t{96} << 20;
constexpr std::uint64_t kMostWholeBesideRing = std::uint64_t{4} << 20;

// Given one thread on a machine of more cores, a picture decodes beside others (one
// prepared ahead while the show waits for another): a file too large to inflate whole
// within the ring's share is inflated by libpng as it reads, which holds no more than
// zlib's window, rather than whole, which would hold tens of megabytes while the other
// decodes hold theirs.
PngInflation InflationFor(const QIODevice& file, const DecodeOptions& options) {
  const bool besideOthers = options.threads <= 1 && std::thread::hardware_concurrency() > 1;
  if (options.pngInflation == PngInflation::kFastest && besideOthers &&
      static_cast<std::uint64_t>(file.size()) > kMostWholeBesideRing) {
    return PngInflation::kLibpngAlone;
  }
  return options.pngInflation;
}

std::uint64_t MostWholeBytes(int threads) {
  return std::thread::hardware_concurrency() > 1 && threads > 1 ? kMostWholeBesideRing
                                                                : kMostWholeInflateBytes;
}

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

std::uint32_t BigEndian32(const png_byte* bytes) {
  return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
         (std::uint32_t{bytes[2]} << 8) | bytes[3];
}

// The same for 16-bit pixels, in the machine's byte order.
void ComposeOverBlack16(std::uint16_t* row, png_uint_32 width) {
  for (png_uint_32 x = 0; x < width; ++x, row += kChannels) {
    const std::uint32_t alpha = row[3];
    if (alpha == 0xFFFF) continue;
    for (int c = 0; c < 3; ++c)
      row[c] = static_cast<std::uint16_t>((row[c] * alpha + 32767) / 65535);
    row[3] = 0xFFFF;
  }
}

// A transparent pixel over the black window: each colour times its opacity.
void ComposeOverBlack(png_bytep row, png_uint_32 width) {
  for (png_uint_32 x = 0; x < width; ++x, row += kChannels) {
    const unsigned alpha = row[3];
    if (alpha == 0xFF) continue;
    row[0] = static_cast<png_byte>((row[0] * alpha + 127) / 255);
    row[1] = static_cast<png_byte>((row[1] * alpha + 127) / 255);
    row[2] = static_cast<png_byte>((row[2] * alpha + 127) / 255);
    row[3] = 0xFF;
  }
}

// The reader and what it reads from; destroyed whatever way decoding ends.
class PngReader {
 public:
  PngReader(QIODevice& file, const DecodeOptions& options)
      : png_(png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, JumpBack, Silent)),
        info_(png_ == nullptr ? nullptr : png_create_info_struct(png_)),
        inflation_(InflationFor(file, options)),
        threads_(options.threads) {
    if (info_ == nullptr) {
      png_destroy_read_struct(&png_, nullptr, nullptr);
      throw std::bad_alloc();
    }
    if (inflation_ == PngInflation::kLibpngAlone) {
      png_set_read_fn(png_, &file, ReadBytes);
    } else {
      stream_ = std::make_unique<PngFilteredStream>(file);
      png_set_read_fn(png_, stream_.get(), PngFilteredStream::Read);
      png_set_crc_action(png_, PNG_CRC_QUIET_USE, PNG_CRC_DEFAULT);
      png_set_option(png_, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    }
    // libpng's own default refuses a side over 1,000,000 pixels; the picture limits let
    // through up to 2^20, and refuse one wider before libpng allocates a row.
    png_set_user_limits(png_, static_cast<png_uint_32>(kMostPictureSide),
                        static_cast<png_uint_32>(kMostPictureSide));
    IgnoreSideChunks();
  }
  ~PngReader() { png_destroy_read_struct(&png_, &info_, nullptr); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  // Reads the header, checks it against the limits and asks for 8-bit BGRA rows.
  QSize ReadHeader() {
    if (setjmp(png_jmpbuf(png_)) != 0) Failed();
    ReadHeaderSteps();
    return Stored();
  }

  QSize Stored() const {
    return QSize(static_cast<int>(png_get_image_width(png_, info_)),
                 static_cast<int>(png_get_image_height(png_, info_)));
  }

  bool Transparent() const { return transparent_; }

  // The conversion of the picture's colours, once the header is read; null for sRGB.
  const ColourConversion* Colour() const { return colour_.get(); }

  // The orientation of an Exif chunk ahead of the picture data, else 1.
  int Orientation() const {
    png_uint_32 size = 0;
    png_bytep exif = nullptr;
    if (png_get_eXIf_1(png_, info_, &size, &exif) == 0 || exif == nullptr) return 1;
    return ExifOrientation(exif, size).value_or(1);
  }

  bool Interlaced() const { return interlaced_; }

  // Decodes every row into `pixels`, through `scaler` unless they have the same size;
  // raises Invalid picture when libpng fails. `rows` holds the row libpng writes into
  // each row of the picture in turn (see RowsFor).
  void Decode(QImage& pixels, RowScaler& scaler, std::vector<png_bytep>& rows) {
    if (stream_ != nullptr) {
      const auto held = static_cast<std::uint64_t>(
          interlaced_ ? HeldRows(Stored()) * Stored().width() * kChannels : 0);
      const std::uint64_t most = kMostDecoderBytes - held;
      taken_ = stream_->Begin(
          inflation_, filtered_, rawRowBytes_ + 1,
          inflation_ == PngInflation::kFastest ? std::min(MostWholeBytes(threads_), most) : most);
    }
    if (setjmp(png_jmpbuf(png_)) != 0) Failed();
    if (interlaced_) {
      DecodeInterlaced(pixels, scaler, rows.data());
    } else {
      DecodeRows(pixels, scaler, rows.front());
    }
  }

  // The way the picture data was inflated, once it is decoded.
  PngInflation Taken() const { return taken_; }

  // The rows an interlaced picture keeps until its last pass: the even ones, since
  // the last of the seven passes brings every odd row whole and nothing else.
  static qint64 HeldRows(QSize stored) { return (qint64{stored.height()} + 1) / 2; }

 private:
  // A failure of libpng, or of the thread that inflated for it.
  [[noreturn]] void Failed() const {
    if (stream_ != nullptr && stream_->Carried() != nullptr) {
      std::rethrow_exception(stream_->Carried());
    }
    Raise(FailureNumber::InvalidPicture);
  }

  // The filter byte and the filtered pixels of every row of every pass, as inflated.
  void CountFiltered() {
    const png_uint_32 width = png_get_image_width(png_, info_);
    const png_uint_32 height = png_get_image_height(png_, info_);
    const unsigned depth = png_get_bit_depth(png_, info_) * png_get_channels(png_, info_);
    const auto rowBytes = [depth](std::uint64_t columns) { return (columns * depth + 7) / 8; };
    rawRowBytes_ = rowBytes(width);
    if (!interlaced_) {
      filtered_ = std::uint64_t{height} * (rawRowBytes_ + 1);
      return;
    }
    filtered_ = 0;
    // Adam7's passes: where each starts across and down, and its steps.
    constexpr std::uint64_t kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                             {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    const auto count = [](std::uint64_t size, std::uint64_t start, std::uint64_t step) {
      return size > start ? (size - start + step - 1) / step : 0;
    };
    for (const auto& pass : kPasses) {
      const std::uint64_t columns = count(width, pass[0], pass[2]);
      const std::uint64_t rows = count(height, pass[1], pass[3]);
      if (columns > 0) filtered_ += rows * (rowBytes(columns) + 1);
    }
  }

  // Every chunk but the header, the palette, the transparency and the picture data is
  // passed over, neither kept nor inflated: text chunks may inflate to megabytes each,
  // thousands of them, before libpng reaches the pixels. The chunk limits stand behind
  // that for whatever libpng would still keep.
  void IgnoreSideChunks() {
    png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    // The Exif chunk alone is read, for the orientation: the chunk limits bound it.
    static constexpr png_byte kExif[] = {'e', 'X', 'I', 'f', '\0'};
    png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_AS_DEFAULT, kExif, 1);
    // And the description of the colours: libpng reads the first four itself (the profile
    // inflated under the chunk limits) and keeps the others as they are, all small.
    static constexpr png_byte kColours[] = {'i', 'C', 'C', 'P', '\0', 's', 'R', 'G', 'B', '\0',
                                            'g', 'A', 'M', 'A', '\0', 'c', 'H', 'R', 'M', '\0'};
    png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_AS_DEFAULT, kColours, 4);
    static constexpr png_byte kLaterColours[] = {'c', 'I',  'C', 'P', '\0', 'c', 'L', 'L',
                                                 'i', '\0', 'm', 'D', 'C',  'v', '\0'};
    png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_ALWAYS, kLaterColours, 3);
    png_set_chunk_cache_max(png_, kMostKeptChunks);
    png_set_chunk_malloc_max(png_, kMostChunkBytes);
  }

  void ReadHeaderSteps() {
    png_read_info(png_, info_);
    const QSize stored = Stored();
    const qint64 pixels = qint64{stored.width()} * stored.height();
    interlaced_ = png_get_interlace_type(png_, info_) != PNG_INTERLACE_NONE;
    if (pixels <= 0 || pixels > kMostPicturePixels ||
        (interlaced_ && HeldRows(stored) * stored.width() * kChannels > kMostDecoderBytes)) {
      png_error(png_, "over the limits");
    }
    CountFiltered();
    const int type = png_get_color_type(png_, info_);
    transparent_ = (type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png_, info_, PNG_INFO_tRNS);
    const ColourSource colours = Colours();
    colour_ = ColourConversion::For(colours, ColourRows::kBgrx8);
    wide_ = colour_ != nullptr && colour_->BeforeScaling() &&
            png_get_bit_depth(png_, info_) == 16 && !interlaced_;
    if (wide_) {
      colour_ = ColourConversion::For(colours, ColourRows::kBgrx16);
      wide_ = colour_ != nullptr;
    }
    png_set_expand(png_);
    if (wide_) {
      png_set_swap(png_);
    } else {
      png_set_scale_16(png_);
    }
    if ((type & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png_);
    png_set_bgr(png_);
    if (!transparent_) png_set_filler(png_, 0xFFFF, PNG_FILLER_AFTER);
    if (interlaced_) passes_ = png_set_interlace_handling(png_);
    png_read_update_info(png_, info_);
    const size_t pixelBytes = wide_ ? kChannels * 2 : kChannels;
    if (png_get_rowbytes(png_, info_) != static_cast<size_t>(stored.width()) * pixelBytes) {
      png_error(png_, "unexpected row layout");
    }
    if (wide_) wideRow_.resize(static_cast<size_t>(stored.width()) * kChannels);
  }

  // The description of the colours, in PNG's order: cICP, iCCP, sRGB, gAMA with cHRM.
  ColourSource Colours() const {
    ColourSource colours;
    if ((png_get_color_type(png_, info_) & PNG_COLOR_MASK_COLOR) == 0) {
      colours.samples = ColourSource::Samples::kGrey;
    }
    png_unknown_chunkp chunks = nullptr;
    const int count = png_get_unknown_chunks(png_, info_, &chunks);
    for (int i = 0; i < count; ++i) {
      const png_unknown_chunk& chunk = chunks[i];
      const auto name = std::string_view(reinterpret_cast<const char*>(chunk.name), 4);
      if (name == "cICP" && chunk.size == 4 && chunk.data[2] == 0 && chunk.data[3] == 1) {
        colours.codePoints = ColourSource::CodePoints{chunk.data[0], chunk.data[1]};
      } else if (name == "cLLi" && chunk.size == 8) {
        colours.maxContentLight = BigEndian32(chunk.data) / 10000.0;
      } else if (name == "mDCv" && chunk.size == 24) {
        colours.masteringPeak = BigEndian32(chunk.data + 16) / 10000.0;
      }
    }
    if (colours.codePoints) return colours;
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 length = 0;
    if (png_get_iCCP(png_, info_, &name, &compression, &profile, &length) != 0 &&
        profile != nullptr) {
      colours.icc.assign(profile, profile + length);
      return colours;
    }
    if (png_get_valid(png_, info_, PNG_INFO_sRGB)) return colours;
    double gamma = 0;
    if (png_get_gAMA(png_, info_, &gamma) != 0) colours.gamma = gamma;
    std::array<double, 8> xy{};
    if (colours.gamma && png_get_cHRM(png_, info_, &xy[0], &xy[1], &xy[2], &xy[3], &xy[4], &xy[5],
                                      &xy[6], &xy[7]) != 0) {
      colours.chromaticities = xy;
    }
    return colours;
  }

  void Hand(QImage& pixels, RowScaler& scaler, png_bytep row) const {
    const png_uint_32 width = png_get_image_width(png_, info_);
    if (transparent_) ComposeOverBlack(row, width);
    if (colour_ != nullptr && colour_->BeforeScaling()) {
      colour_->Convert(row, row, static_cast<int>(width));
    }
    if (pixels.size() != Stored()) scaler.AddRow(row);
  }

  // A 16-bit row, brought to the screen's colours and to 8 bits at once.
  void HandWide(QImage& pixels, RowScaler& scaler, png_bytep row) {
    const png_uint_32 width = png_get_image_width(png_, info_);
    if (transparent_) ComposeOverBlack16(wideRow_.data(), width);
    colour_->Convert(wideRow_.data(), row, static_cast<int>(width));
    if (pixels.size() != Stored()) scaler.AddRow(row);
  }

  void DecodeRows(QImage& pixels, RowScaler& scaler, png_bytep spare) {
    const bool direct = pixels.size() == Stored();
    const png_uint_32 rows = png_get_image_height(png_, info_);
    for (png_uint_32 y = 0; y < rows; ++y) {
      png_bytep row = direct ? pixels.scanLine(static_cast<int>(y)) : spare;
      if (wide_) {
        png_read_row(png_, reinterpret_cast<png_bytep>(wideRow_.data()), nullptr);
        HandWide(pixels, scaler, row);
      } else {
        png_read_row(png_, row, nullptr);
        Hand(pixels, scaler, row);
      }
    }
    png_read_end(png_, nullptr);
  }

  // libpng fills in the rows pass by pass. The even rows are whole after the sixth
  // pass; the seventh brings the odd rows one by one, each whole, so each is handed on
  // behind the even row above it while it is still in its one spare row.
  void DecodeInterlaced(QImage& pixels, RowScaler& scaler, png_bytepp rows) {
    const png_uint_32 high = png_get_image_height(png_, info_);
    for (int pass = 0; pass < passes_; ++pass) {
      const bool last = pass == passes_ - 1;
      for (png_uint_32 y = 0; y < high; ++y) {
        png_read_row(png_, rows[y], nullptr);
        if (last && y % 2 == 1) {
          Hand(pixels, scaler, rows[y - 1]);
          Hand(pixels, scaler, rows[y]);
        }
      }
    }
    if (high % 2 == 1) Hand(pixels, scaler, rows[high - 1]);
    png_read_end(png_, nullptr);
  }

  png_structp png_;
  png_infop info_;
  PngInflation inflation_;
  int threads_;
  PngInflation taken_ = PngInflation::kLibpngAlone;
  std::unique_ptr<PngFilteredStream> stream_;
  std::uint64_t filtered_ = 0;
  std::uint64_t rawRowBytes_ = 0;
  bool transparent_ = false;
  bool interlaced_ = false;
  int passes_ = 1;
  std::shared_ptr<const ColourConversion> colour_;
  // A plain 16-bit picture whose colours are converted before scaling (linear light, HDR)
  // keeps its 16 bits until the conversion, one row at a time here, where 8 bits would
  // show as bands in the shadows. Any other picture is brought to 8 bits by libpng: a
  // gentler curve loses under a step that way, and lcms2 converts 16-bit rows at less than
  // half the speed of 8-bit ones at the drawn size.
  bool wide_ = false;
  std::vector<std::uint16_t> wideRow_;
};

// The rows libpng writes: one spare row, or straight into the picture's own rows. An
// interlaced picture that is scaled has its even rows in `held` and its odd rows all in
// the spare row behind them; the heap keeps that block for the next picture.
std::vector<png_bytep> RowsFor(const PngReader& reader, QImage& pixels,
                               std::unique_ptr<png_byte[]>& held) {
  const QSize stored = reader.Stored();
  const auto rowBytes = static_cast<size_t>(stored.width()) * kChannels;
  const bool direct = pixels.size() == stored;
  if (!reader.Interlaced()) {
    if (!direct) held.reset(new png_byte[rowBytes]);
    return {held.get()};
  }
  std::vector<png_bytep> rows(static_cast<size_t>(stored.height()));
  const auto heldRows = static_cast<size_t>(PngReader::HeldRows(stored));
  if (!direct) held.reset(new png_byte[rowBytes * (heldRows + 1)]);
  for (size_t y = 0; y < rows.size(); ++y) {
    const size_t slot = y % 2 == 0 ? y / 2 : heldRows;
    rows[y] = direct ? pixels.scanLine(static_cast<int>(y)) : held.get() + slot * rowBytes;
  }
  return rows;
}

}  // namespace

std::optional<DecodedPicture> DecodePng(QIODevice& file, const DecodeRequest& request) {
  if (!file.seek(0)) Raise(FailureNumber::InvalidPicture);
  PngReader reader(file, request.options);
  const QSize stored = reader.ReadHeader();
  const int orientation = reader.Orientation();
  const bool turned = IsTurned(TransformationOf(orientation));
  const QSize size = Turned(request.sizeFor(Turned(stored, turned)), turned);
  QImage pixels = RecycledPicture(size);
  RowScaler scaler(stored, pixels);
  std::unique_ptr<png_byte[]> held;
  std::vector<png_bytep> rows = RowsFor(reader, pixels, held);
  reader.Decode(pixels, scaler, rows);
  ConvertAtDrawnSize(reader.Colour(), pixels.bits(), pixels.bytesPerLine(), pixels.width(),
                     pixels.height(), request.options.threads);
  const PngInflation taken = reader.Taken();
  return DecodedPicture{
      .stored = stored,
      .pixels = std::move(pixels),
      .orientation = orientation,
      .report = {.threads = taken == PngInflation::kRing ? 2 : 1, .pngInflation = taken}};
}

}  // namespace vistrama
