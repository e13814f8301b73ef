#include "platform/pictures/jpeg/jpeg_restart_split.h"

#include <array>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

namespace vistrama {
namespace {

// Below about a megapixel a second thread costs more than half a decode saves.
constexpr std::int64_t kLeastSplitPixels = std::int64_t{1} << 20;
constexpr std::int64_t kPieceBytes = std::int64_t{64} << 10;
constexpr int kMarkerNumbers = 8;

constexpr unsigned kSof0 = 0xC0;
constexpr unsigned kSof1 = 0xC1;
constexpr unsigned kDht = 0xC4;
constexpr unsigned kSofLast = 0xCF;
constexpr unsigned kRst0 = 0xD0;
constexpr unsigned kRst7 = 0xD7;
constexpr unsigned kEoi = 0xD9;
constexpr unsigned kSos = 0xDA;

bool Sampled(const jpeg_decompress_struct& info) {
  if (info.num_components == 1) {
    return info.comp_info[0].h_samp_factor == 1 && info.comp_info[0].v_samp_factor == 1;
  }
  for (int c = 0; c < info.num_components; ++c) {
    const jpeg_component_info& component = info.comp_info[c];
    if (component.h_samp_factor > 2 || component.v_samp_factor > 2) return false;
  }
  return true;
}

bool UpsampledBetweenRows(const jpeg_decompress_struct& info) {
  for (int c = 0; c < info.num_components; ++c) {
    if (info.comp_info[c].v_samp_factor < info.max_v_samp_factor) return true;
  }
  return false;
}

// The segments before the scan's data: the frame header of a baseline or extended
// Huffman-coded picture is the only one, its height is libjpeg's, and the scan header
// ends where libjpeg's data begins.
std::optional<JpegSplice> WalkHeader(const PositionedFile& file, std::int64_t headerEnd,
                                     JDIMENSION storedHeight) {
  JpegSplice splice;
  splice.headerEnd = headerEnd;
  std::int64_t at = 2;
  bool framed = false;
  for (;;) {
    std::array<std::uint8_t, 7> bytes{};
    if (at >= headerEnd || file.ReadAt(at, bytes.data(), 4) != 4 || bytes[0] != 0xFF) {
      return std::nullopt;
    }
    const unsigned code = bytes[1];
    if (code == 0xFF) {
      ++at;
      continue;
    }
    const int length = (bytes[2] << 8) | bytes[3];
    if (code == 0x01 || (code >= kRst0 && code <= kEoi) || length < 2) return std::nullopt;
    if (code >= kSof0 && code <= kSofLast && code != kDht) {
      if (framed || (code != kSof0 && code != kSof1)) return std::nullopt;
      if (file.ReadAt(at, bytes.data(), 7) != 7) return std::nullopt;
      if (((bytes[5] << 8) | bytes[6]) != static_cast<int>(storedHeight)) return std::nullopt;
      splice.heightAt = at + 5;
      framed = true;
    }
    at += 2 + length;
    if (code == kSos) break;
  }
  if (!framed || at != headerEnd) return std::nullopt;
  return splice;
}

// The position just after restart marker number `count` of the scan's data, counting from
// 1; each marker must carry its number in turn, and no other marker may come first.
std::optional<std::int64_t> AfterMarker(const PositionedFile& file, std::int64_t from,
                                        std::int64_t count, const std::stop_token& stop) {
  std::vector<std::uint8_t> piece(static_cast<size_t>(kPieceBytes));
  std::int64_t seen = 0;
  bool afterFF = false;
  for (std::int64_t at = from; !stop.stop_requested();) {
    const std::int64_t read = file.ReadAt(at, piece.data(), kPieceBytes);
    if (read <= 0) return std::nullopt;
    const std::uint8_t* bytes = piece.data();
    for (std::int64_t k = 0; k < read; ++k) {
      if (!afterFF) {
        const void* mark = std::memchr(bytes + k, 0xFF, static_cast<size_t>(read - k));
        if (mark == nullptr) break;
        k = static_cast<const std::uint8_t*>(mark) - bytes;
        afterFF = true;
        continue;
      }
      const unsigned code = bytes[k];
      if (code == 0xFF) continue;
      afterFF = false;
      if (code == 0x00) continue;
      if (code < kRst0 || code > kRst7 || code - kRst0 != seen % kMarkerNumbers) {
        return std::nullopt;
      }
      if (++seen == count) return at + k + 1;
    }
    at += read;
  }
  return std::nullopt;
}

}  // namespace

std::optional<JpegRestartSplit> PlanRestartSplit(const jpeg_decompress_struct& info) {
  auto* decompress = const_cast<j_decompress_ptr>(&info);
  if (info.progressive_mode || info.arith_code || info.restart_interval == 0 ||
      info.data_precision != 8 || info.comps_in_scan != info.num_components ||
      jpeg_has_multiple_scans(decompress) || !Sampled(info) ||
      std::int64_t{info.image_width} * info.image_height < kLeastSplitPixels) {
    return std::nullopt;
  }
  const std::int64_t unit = std::int64_t{8} * info.max_v_samp_factor;
  const std::int64_t across = (std::int64_t{info.image_width} + 8 * info.max_h_samp_factor - 1) /
                              (8 * info.max_h_samp_factor);
  const std::int64_t rows = (std::int64_t{info.image_height} + unit - 1) / unit;
  const std::int64_t eightIntervals = std::int64_t{kMarkerNumbers} * info.restart_interval;
  // MCU rows from one usable restart marker to the next: a marker that starts a row and
  // is numbered 7, the last of its round.
  const std::int64_t step = eightIntervals / std::gcd(eightIntervals, across);
  const std::int64_t context = UpsampledBetweenRows(info) ? 1 : 0;
  const std::int64_t start =
      step * std::llround(static_cast<double>(rows) / 2 / static_cast<double>(step));
  const std::int64_t scaled = unit * info.scale_num;
  if (start <= 0 || start + context >= rows || scaled % info.scale_denom != 0) return std::nullopt;
  JpegRestartSplit split;
  split.startRow = static_cast<JDIMENSION>(start * scaled / info.scale_denom);
  split.seamRow = static_cast<JDIMENSION>((start + context) * scaled / info.scale_denom);
  split.markersBefore = start * across / info.restart_interval;
  split.lowerHeight = static_cast<std::uint16_t>(info.image_height - start * unit);
  return split;
}

std::optional<JpegSplice> FindSplice(const PositionedFile& file, std::int64_t headerEnd,
                                     JDIMENSION storedHeight, const JpegRestartSplit& split,
                                     std::stop_token stop) {
  std::optional<JpegSplice> splice = WalkHeader(file, headerEnd, storedHeight);
  if (!splice) return std::nullopt;
  const std::optional<std::int64_t> dataFrom =
      AfterMarker(file, headerEnd, split.markersBefore, stop);
  if (!dataFrom) return std::nullopt;
  splice->height = split.lowerHeight;
  splice->dataFrom = *dataFrom;
  return splice;
}

}  // namespace vistrama
