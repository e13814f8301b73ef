#include "platform/pictures/jpeg/jpeg_lower_half.h"

#include <optional>

#include "platform/pictures/jpeg/jpeg_sources.h"
#include "platform/pictures/row_scaler.h"
#include "runtime/failure.h"

namespace vistrama {

JpegLowerHalf::JpegLowerHalf(PositionedFile file, std::int64_t headerEnd, JDIMENSION storedHeight,
                             JpegDecompressor::Scale scale, QSize whole,
                             const JpegRestartSplit& split, const JpegRowSink& sink)
    : file_(file),
      headerEnd_(headerEnd),
      storedHeight_(storedHeight),
      scale_(scale),
      whole_(whole),
      split_(split),
      sink_(sink),
      thread_([this](std::stop_token stop) { Run(stop); }) {}

bool JpegLowerHalf::Delivered() {
  thread_.join();
  if (thrown_) std::rethrow_exception(thrown_);
  return delivered_;
}

// A failure of libjpeg here is the picture's: the upper decoder meets it again when it
// decodes the rest itself, and fails or gets over it exactly as it would alone.
void JpegLowerHalf::Run(const std::stop_token& stop) {
  try {
    const std::optional<JpegSplice> splice =
        FindSplice(file_, headerEnd_, storedHeight_, split_, stop);
    if (!splice) return;
    JpegSplicedSource source(file_, *splice);
    JpegDecompressor lower(source.Manager());
    lower.ReadHeader(false);
    lower.ScaleAs(scale_);
    const auto startRow = static_cast<int>(split_.startRow);
    if (lower.Scaled() != QSize(whole_.width(), whole_.height() - startRow)) return;
    lower.Start();
    JpegRowSink sink = sink_;
    sink.firstRow = split_.startRow;
    const int firstKept =
        sink.scaler != nullptr ? sink.scaler->FirstSourceRow() : static_cast<int>(split_.seamRow);
    sink.firstKept = static_cast<JDIMENSION>(firstKept - startRow);
    lower.ReadRows(sink, lower.Info().output_height, stop);
    if (stop.stop_requested()) return;
    lower.Finish();
    delivered_ = lower.Warnings() == 0;
  } catch (const Failure& failure) {
    if (failure.Number() != static_cast<std::int32_t>(FailureNumber::InvalidPicture)) {
      thrown_ = std::current_exception();
    }
  } catch (...) {
    thrown_ = std::current_exception();
  }
}

}  // namespace vistrama
