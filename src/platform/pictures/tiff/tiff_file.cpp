#include "platform/pictures/tiff/tiff_file.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <new>

#include "platform/picture_limits.h"
#include "runtime/failure.h"

namespace vistrama {
namespace {

QIODevice& DeviceOf(thandle_t handle) {
  return *static_cast<QIODevice*>(handle);
}

tmsize_t ReadBytes(thandle_t handle, void* data, tmsize_t size) {
  return DeviceOf(handle).read(static_cast<char*>(data), size);
}

tmsize_t WriteNothing(thandle_t, void*, tmsize_t) {
  return -1;
}

toff_t SeekTo(thandle_t handle, toff_t offset, int whence) {
  QIODevice& device = DeviceOf(handle);
  qint64 base = 0;
  if (whence == SEEK_CUR) base = device.pos();
  if (whence == SEEK_END) base = device.size();
  const qint64 position = base + static_cast<qint64>(offset);
  if (position < 0 || !device.seek(position)) return static_cast<toff_t>(-1);
  return static_cast<toff_t>(position);
}

int LeaveOpen(thandle_t) {
  return 0;
}

toff_t SizeOf(thandle_t handle) {
  return static_cast<toff_t>(DeviceOf(handle).size());
}

int MapNothing(thandle_t, void**, toff_t*) {
  return 0;
}

void UnmapNothing(thandle_t, void*, toff_t) {}

tmsize_t ReadFromSource(thandle_t handle, void* data, tmsize_t size) {
  auto& cursor = *static_cast<TiffFile::Cursor*>(handle);
  const std::int64_t read = cursor.source->ReadAt(cursor.position, data, size);
  if (read > 0) cursor.position += read;
  return static_cast<tmsize_t>(read);
}

toff_t SeekInSource(thandle_t handle, toff_t offset, int whence) {
  auto& cursor = *static_cast<TiffFile::Cursor*>(handle);
  std::int64_t base = 0;
  if (whence == SEEK_CUR) base = cursor.position;
  if (whence == SEEK_END) base = cursor.source->Size();
  const std::int64_t position = base + static_cast<std::int64_t>(offset);
  if (position < 0) return static_cast<toff_t>(-1);
  cursor.position = position;
  return static_cast<toff_t>(position);
}

toff_t SizeOfSource(thandle_t handle) {
  return static_cast<toff_t>(static_cast<TiffFile::Cursor*>(handle)->source->Size());
}

int Quiet(TIFF*, void*, const char*, const char*, va_list) {
  return 1;
}

struct OptionsDeleter {
  void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

// Messages go to each handle's own handlers, never to libtiff's process-wide ones, so that
// two handles may decode at once on two threads.
std::unique_ptr<TIFFOpenOptions, OptionsDeleter> QuietOptions(std::int64_t mostBytes) {
  std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(TIFFOpenOptionsAlloc());
  if (options == nullptr) throw std::bad_alloc();
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), mostBytes);
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), Quiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), Quiet, nullptr);
  return options;
}

}  // namespace

TiffFile::TiffFile(QIODevice& file) {
  const auto options = QuietOptions(kMostDecoderBytes);
  tiff_ = TIFFClientOpenExt("picture", "rm", &file, ReadBytes, WriteNothing, SeekTo, LeaveOpen,
                            SizeOf, MapNothing, UnmapNothing, options.get());
  if (tiff_ == nullptr) Raise(FailureNumber::InvalidPicture);
}

TiffFile::TiffFile(const TiffSource& source, std::int64_t mostBytes) : cursor_{&source, 0} {
  const auto options = QuietOptions(mostBytes);
  tiff_ = TIFFClientOpenExt("picture", "rm", &cursor_, ReadFromSource, WriteNothing, SeekInSource,
                            LeaveOpen, SizeOfSource, MapNothing, UnmapNothing, options.get());
  if (tiff_ == nullptr) Raise(FailureNumber::InvalidPicture);
}

TiffFile::~TiffFile() {
  TIFFClose(tiff_);
}

}  // namespace vistrama
