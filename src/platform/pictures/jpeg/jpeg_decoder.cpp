#include "platform/pictures/jpeg/jpeg_decoder.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "platform/pictures/buffers.h"
#include "platform/pictures/colour/colour_conversion.h"
#include "platform/pictures/jpeg/jpeg_decompressor.h"
#include "platform/pictures/jpeg/jpeg_lower_half.h"
#include "platform/pictures/jpeg/jpeg_restart_split.h"
#include "platform/pictures/jpeg/jpeg_sources.h"
#include "platform/pictures/orientation.h"
#include "platform/pictures/positioned_file.h"
#include "platform/pictures/row_scaler.h"
#include "runtime/failure.h"

namespace vistrama {
namespace {

// Decodes the upper rows here and the lower ones on a second thread, when the picture
// has restart markers to split at. False, with the upper decoder wherever it stopped,
// when the rest is the upper decoder's to decode alone: the picture cannot be split, or
// either half met damage, which the upper decoder then meets or gets over just as it
// would without the split.
bool DecodedInHalves(QIODevice& file, std::int64_t headerEnd, JpegDecompressor& upper,
                     const JpegRowSink& sink, QImage& pixels) {
  const std::optional<JpegRestartSplit> split = PlanRestartSplit(upper.Info());
  if (!split) return false;
  const std::optional<PositionedFile> positioned = PositionedFile::Of(file);
  if (!positioned) return false;
  JDIMENSION upperEnd = split->seamRow;
  std::optional<RowScaler> band;
  if (sink.scaler != nullptr) {
    int row = 0;
    while (row < pixels.height() &&
           sink.scaler->FirstSourceRowOf(row) < static_cast<int>(upperEnd)) {
      ++row;
    }
    if (row == pixels.height()) return false;
    upperEnd = static_cast<JDIMENSION>(sink.scaler->SourceRowsAbove(row));
    band.emplace(upper.Scaled(), pixels, row, pixels.height());
  }
  JpegRowSink lowerSink = sink;
  lowerSink.scaler = band ? &*band : nullptr;
  JpegLowerHalf lower(*positioned, headerEnd, upper.Info().image_height, upper.Chosen(),
                      upper.Scaled(), *split, lowerSink);
  upper.ReadRows(sink, upperEnd);
  return lower.Delivered() && upper.Warnings() == 0;
}

}  // namespace

std::optional<DecodedPicture> DecodeJpeg(QIODevice& file, const DecodeRequest& request) {
  if (!file.seek(0)) Raise(FailureNumber::InvalidPicture);
  JpegFileSource source(file);
  JpegDecompressor decompressor(source.Manager());
  const QSize stored = decompressor.ReadHeader(true);
  const std::int64_t headerEnd = source.Position();
  const int orientation = decompressor.Orientation().value_or(1);
  const bool turned = IsTurned(TransformationOf(orientation));
  const QSize size = Turned(request.sizeFor(Turned(stored, turned)), turned);
  decompressor.ScaleTowards(size);
  const ColourSource colours = decompressor.Colours();
  const std::shared_ptr<const ColourConversion> colour = ColourConversion::For(
      colours,
      colours.samples == ColourSource::Samples::kCmyk ? ColourRows::kCmyk8 : ColourRows::kBgrx8);
  QImage pixels = RecycledPicture(size);
  RowScaler scaler(decompressor.Scaled(), pixels);
  const JpegRowSink sink{.bits = pixels.bits(),
                         .stride = pixels.bytesPerLine(),
                         .scaler = decompressor.Scaled() == pixels.size() ? nullptr : &scaler,
                         .colour = colour.get()};
  decompressor.Start();
  const bool inHalves =
      request.options.threads > 1 && DecodedInHalves(file, headerEnd, decompressor, sink, pixels);
  if (!inHalves) {
    decompressor.ReadRows(sink, decompressor.Info().output_height);
    decompressor.Finish();
  }
  ConvertAtDrawnSize(colour.get(), pixels.bits(), pixels.bytesPerLine(), pixels.width(),
                     pixels.height(), request.options.threads);
  return DecodedPicture{.stored = stored,
                        .pixels = std::move(pixels),
                        .orientation = orientation,
                        .report = {.threads = inHalves ? 2 : 1, .jpegInHalves = inHalves}};
}

}  // namespace vistrama
