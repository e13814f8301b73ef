#include "platform/pictures/jpeg_layout.h"

#include <algorithm>
#include <cstring>

namespace vistrama {
namespace {

constexpr uchar kStartOfScan = 0xDA;
constexpr uchar kEndOfImage = 0xD9;
constexpr qsizetype kChunkBytes = qsizetype{64} << 10;

// Markers that stand alone, without a length: start of image, restarts, TEM.
bool StandsAlone(uchar code) {
  return code == 0x01 || (code >= 0xD0 && code <= 0xD8);
}

// Start-of-frame markers; C4, C8 and CC share the range but are no frames.
bool IsFrame(uchar code) {
  return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

bool IsProgressiveFrame(uchar code) {
  return code == 0xC2 || code == 0xC6 || code == 0xCA || code == 0xCE;
}

qint64 CeilDiv(qint64 value, qint64 divisor) {
  return (value + divisor - 1) / divisor;
}

}  // namespace

void JpegLayoutReader::Feed(const uchar* data, qsizetype size) {
  const uchar* next = data;
  const uchar* const end = data + size;
  while (next < end && state_ != State::Finished) next = Step(next, end);
}

const uchar* JpegLayoutReader::Step(const uchar* next, const uchar* end) {
  switch (state_) {
    case State::Marker:
    case State::Entropy: {
      const auto* mark =
          static_cast<const uchar*>(std::memchr(next, 0xFF, static_cast<std::size_t>(end - next)));
      if (mark == nullptr) return end;
      state_ = state_ == State::Marker ? State::MarkerCode : State::EntropyMarker;
      return mark + 1;
    }
    case State::MarkerCode:
      if (*next != 0xFF) BeginSegmentOrStop(*next);
      return next + 1;
    case State::EntropyMarker:
      // 0xFF 0x00 is a stuffed data byte and a restart marker is part of the data.
      if (*next == 0x00 || (*next >= 0xD0 && *next <= 0xD7)) {
        state_ = State::Entropy;
      } else if (*next != 0xFF) {
        BeginSegmentOrStop(*next);
      }
      return next + 1;
    case State::LengthHigh:
      remaining_ = *next << 8;
      state_ = State::LengthLow;
      return next + 1;
    case State::LengthLow:
      remaining_ = (remaining_ | *next) - 2;
      state_ = remaining_ < 0 ? State::Finished : State::Segment;
      if (remaining_ == 0) EndSegment();
      return next + 1;
    case State::Segment: {
      const auto take = static_cast<int>(std::min<qsizetype>(remaining_, end - next));
      if (IsFrame(code_) || code_ == kStartOfScan)
        segment_.insert(segment_.end(), next, next + take);
      remaining_ -= take;
      if (remaining_ == 0) EndSegment();
      return next + take;
    }
    case State::Finished:
      break;
  }
  return end;
}

void JpegLayoutReader::BeginSegmentOrStop(uchar code) {
  if (code == kEndOfImage) {
    complete_ = true;
    state_ = State::Finished;
  } else if (StandsAlone(code)) {
    state_ = State::Marker;
  } else {
    code_ = code;
    segment_.clear();
    state_ = State::LengthHigh;
  }
}

void JpegLayoutReader::EndSegment() {
  if (IsFrame(code_)) {
    progressive_ = IsProgressiveFrame(code_);
    ReadFrameHeader();
  }
  if (code_ != kStartOfScan) {
    state_ = State::Marker;
    return;
  }
  // The decoder keeps every coefficient when the first scan leaves colours out.
  if (!scanSeen_ && !segment_.empty()) {
    separateScans_ = static_cast<size_t>(segment_[0]) < components_.size();
  }
  scanSeen_ = true;
  state_ = State::Entropy;
}

// Precision, height, width, then per component its id, sampling factors and table.
void JpegLayoutReader::ReadFrameHeader() {
  components_.clear();
  if (segment_.size() < 6) return;
  height_ = (segment_[1] << 8) | segment_[2];
  width_ = (segment_[3] << 8) | segment_[4];
  const size_t count = segment_[5];
  for (size_t i = 0; i < count && 6 + 3 * i + 1 < segment_.size(); ++i) {
    const uchar sampling = segment_[6 + 3 * i + 1];
    components_.push_back({std::max(1, sampling >> 4), std::max(1, sampling & 0x0F)});
  }
}

JpegLayout JpegLayoutReader::Layout() const {
  JpegLayout layout;
  layout.complete = complete_;
  if (!progressive_ && !separateScans_) return layout;
  int mostHorizontal = 1;
  int mostVertical = 1;
  for (const Component& component : components_) {
    mostHorizontal = std::max(mostHorizontal, component.horizontal);
    mostVertical = std::max(mostVertical, component.vertical);
  }
  // One block of 64 two-byte coefficients for every 8 x 8 samples of each component.
  for (const Component& component : components_) {
    const qint64 across = CeilDiv(qint64{width_} * component.horizontal, 8 * mostHorizontal);
    const qint64 down = CeilDiv(qint64{height_} * component.vertical, 8 * mostVertical);
    layout.coefficientBytes += across * down * 128;
  }
  return layout;
}

JpegLayout ReadJpegLayout(QIODevice& device) {
  JpegLayoutReader reader;
  QByteArray chunk(kChunkBytes, Qt::Uninitialized);
  while (!reader.Finished()) {
    const qint64 read = device.read(chunk.data(), chunk.size());
    if (read <= 0) break;
    reader.Feed(reinterpret_cast<const uchar*>(chunk.constData()), read);
  }
  device.seek(0);
  return reader.Layout();
}

}  // namespace vistrama
