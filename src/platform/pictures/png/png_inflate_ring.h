#pragma once

#include <QIODevice>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/pictures/png/png_filtered_source.h"

namespace vistrama {

// Inflates a PNG's IDAT chunks with zlib on a thread of its own while the caller takes
// the rows, through a ring of about 64 rows: the file is read only by that thread until
// End, and the thread is stopped and joined when the ring is destroyed, whatever the
// caller stopped at.
class PngInflateRing final : public PngFilteredSource {
 public:
  // The file stands at the first IDAT chunk's data; `filtered` is all the data the
  // picture's rows take, the longest of them `rowBytes`.
  PngInflateRing(QIODevice& file, std::uint32_t firstLength, std::uint64_t filtered,
                 std::size_t rowBytes);
  ~PngInflateRing() override;
  PngInflateRing(const PngInflateRing&) = delete;
  PngInflateRing& operator=(const PngInflateRing&) = delete;

  std::span<const std::uint8_t> Next(std::size_t most) override;
  PngIdatEnd End() override;

 private:
  // How inflating ended: stopped by the caller, read as far as it goes, or at a fault
  // in the stream.
  enum class Outcome { kStopped, kRead, kBadStream };

  void Work(const std::stop_token& stop);
  Outcome Inflate(const std::stop_token& stop, PngIdatReader& idat);
  std::span<std::uint8_t> Room(const std::stop_token& stop, std::uint64_t produced);
  std::uint64_t Free() const { return capacity_ - (written_ - released_); }

  QIODevice& file_;
  const std::uint32_t firstLength_;
  const std::uint64_t filtered_;
  const std::size_t capacity_;
  // Either side sleeps until a quarter of the ring is there for it, so that neither is
  // woken for every step of the other.
  const std::size_t batch_;
  std::unique_ptr<std::uint8_t[]> ring_;
  std::mutex mutex_;
  std::condition_variable_any changed_;
  std::uint64_t written_ = 0;
  std::uint64_t released_ = 0;
  std::size_t lent_ = 0;
  bool finished_ = false;
  bool takerWaiting_ = false;
  bool makerWaiting_ = false;
  PngIdatEnd end_;
  // Last, so that it is stopped and joined before anything it uses goes.
  std::jthread worker_;
};

}  // namespace vistrama
