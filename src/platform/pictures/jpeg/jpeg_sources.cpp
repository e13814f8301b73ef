#include "platform/pictures/jpeg/jpeg_sources.h"

#include <algorithm>

namespace vistrama {
namespace {

constexpr std::int64_t kPieceBytes = std::int64_t{64} << 10;

void Nothing(j_decompress_ptr) {}

void SkipThroughFill(j_decompress_ptr info, long count) {
  jpeg_source_mgr& manager = *info->src;
  while (count > static_cast<long>(manager.bytes_in_buffer)) {
    count -= static_cast<long>(manager.bytes_in_buffer);
    manager.fill_input_buffer(info);
  }
  if (count <= 0) return;
  manager.next_input_byte += count;
  manager.bytes_in_buffer -= static_cast<size_t>(count);
}

void SetUp(jpeg_source_mgr& manager, boolean (*fill)(j_decompress_ptr),
           void (*skip)(j_decompress_ptr, long)) {
  manager.init_source = Nothing;
  manager.fill_input_buffer = fill;
  manager.skip_input_data = skip;
  manager.resync_to_restart = jpeg_resync_to_restart;
  manager.term_source = Nothing;
}

}  // namespace

JpegFileSource::JpegFileSource(QIODevice& file)
    : file_(&file), piece_(static_cast<size_t>(kPieceBytes)) {
  SetUp(manager_, Fill, SkipThroughFill);
}

std::int64_t JpegFileSource::Position() const {
  return file_->pos() - static_cast<std::int64_t>(manager_.bytes_in_buffer);
}

boolean JpegFileSource::Fill(j_decompress_ptr info) {
  auto* source = reinterpret_cast<JpegFileSource*>(info->src);
  const qint64 read =
      source->file_->read(reinterpret_cast<char*>(source->piece_.data()), kPieceBytes);
  if (read <= 0) info->err->error_exit(reinterpret_cast<j_common_ptr>(info));
  source->manager_.next_input_byte = source->piece_.data();
  source->manager_.bytes_in_buffer = static_cast<size_t>(read);
  return TRUE;
}

JpegSplicedSource::JpegSplicedSource(const PositionedFile& file, const JpegSplice& splice)
    : file_(&file), splice_(splice), piece_(static_cast<size_t>(kPieceBytes)) {
  SetUp(manager_, Fill, Skip);
}

// A piece never runs over the end of the headers, so that the data after them is read
// from the marker on.
boolean JpegSplicedSource::Fill(j_decompress_ptr info) {
  auto* source = reinterpret_cast<JpegSplicedSource*>(info->src);
  const JpegSplice& splice = source->splice_;
  const std::int64_t at = source->next_;
  const bool inHeader = at < splice.headerEnd;
  const std::int64_t most = inHeader ? std::min(kPieceBytes, splice.headerEnd - at) : kPieceBytes;
  const std::int64_t from = inHeader ? at : splice.dataFrom + (at - splice.headerEnd);
  JOCTET* piece = source->piece_.data();
  const std::int64_t read = source->file_->ReadAt(from, piece, most);
  if (read <= 0) info->err->error_exit(reinterpret_cast<j_common_ptr>(info));
  for (int k = 0; k < 2; ++k) {
    const std::int64_t byte = splice.heightAt + k - at;
    if (inHeader && byte >= 0 && byte < read) {
      piece[byte] = static_cast<JOCTET>(k == 0 ? splice.height >> 8 : splice.height & 0xFF);
    }
  }
  source->next_ = at + read;
  source->manager_.next_input_byte = piece;
  source->manager_.bytes_in_buffer = static_cast<size_t>(read);
  return TRUE;
}

// Skipped segments (Exif and the like, in the headers) are passed over without reading.
void JpegSplicedSource::Skip(j_decompress_ptr info, long count) {
  auto* source = reinterpret_cast<JpegSplicedSource*>(info->src);
  jpeg_source_mgr& manager = source->manager_;
  if (count <= 0) return;
  if (count <= static_cast<long>(manager.bytes_in_buffer)) {
    manager.next_input_byte += count;
    manager.bytes_in_buffer -= static_cast<size_t>(count);
    return;
  }
  source->next_ += count - static_cast<long>(manager.bytes_in_buffer);
  manager.bytes_in_buffer = 0;
}

}  // namespace vistrama
