#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_identity.h"
#include "platform/window_system.h"

namespace vistrama {

// A platform's decoder, as the prepared pictures use it from any thread.
class PictureSource {
 public:
  struct Decoded {
    std::shared_ptr<const Picture> picture;
    // The file's identity, taken from the handle the picture was read through before it
    // was read; none where the system could not tell it.
    std::optional<FileIdentity> identity;
    // What the picture's pixels take.
    std::size_t bytes = 0;
  };

  virtual ~PictureSource() = default;
  // The picture at the show's `path`, at the size it is drawn, decoded with at most
  // `threads` threads. Raises as PictureLoader::LoadPicture does.
  virtual Decoded Decode(const std::string& path, int threads) = 0;
  // The identity of the file at the show's `path` now; none when there is none.
  virtual std::optional<FileIdentity> IdentityNow(const std::string& path) = 0;
};

// The picture loader that decodes ahead, on threads of its own, the pictures that the
// show expects, and keeps the one just left. A kept picture is given only while its file
// keeps the identity it was read with; any other picture, and any whose preparation
// failed, is loaded on the asking thread when it is asked for, so that what a load
// raises comes from that load alone. At most two pictures are kept or on their way
// besides the one last given. When the show asks for a picture still being prepared (keys
// faster than decodes), the picture expected after it starts on the other thread, and
// from then on two pictures are prepared at once. A preparation starts only while fewer
// than two decodes run, the asking thread's own among them.
class PreparedPictures final : public PictureLoader {
 public:
  // `workers` threads prepare; with none, every picture is loaded when it is asked for.
  explicit PreparedPictures(PictureSource& source, int workers = WorkersForThisMachine());
  // Waits for a decode in progress, whose result is then dropped.
  ~PreparedPictures() override;
  PreparedPictures(const PreparedPictures&) = delete;
  PreparedPictures& operator=(const PreparedPictures&) = delete;

  // Two on a machine of two cores or more; none on one core.
  static int WorkersForThisMachine();

  std::shared_ptr<const Picture> LoadPicture(const std::string& path) override;
  void ExpectPictures(const std::vector<std::string>& paths) override;

  // Waits until no preparation is queued or in progress, at most `limit`; whether it got
  // there. For the tests and the benchmarks.
  bool WaitUntilSettled(std::chrono::milliseconds limit);
  // The pictures kept or on their way besides the one last given.
  int KeptCount() const;

 private:
  struct Entry;

  PictureSource::Decoded DecodeHere(const std::string& path);
  void Work();
  int Kept() const;
  bool IsExpected(const std::string& path) const;
  std::shared_ptr<Entry> Find(const std::string& path) const;
  void Forget(const std::shared_ptr<Entry>& entry);
  void Schedule();

  PictureSource& source_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  // Queued, in progress, ready or failed: the pictures expected next.
  std::vector<std::shared_ptr<Entry>> ahead_;
  std::deque<std::shared_ptr<Entry>> queue_;
  std::shared_ptr<Entry> shown_;
  std::shared_ptr<Entry> justLeft_;
  std::vector<std::string> expected_;
  // How many of the expected pictures are prepared at once: the next one, or while the
  // show outpaces the decodes, the one after it too.
  std::size_t depth_ = 1;
  // Decodes in progress whose picture is no longer expected.
  int orphans_ = 0;
  std::size_t decoding_ = 0;
  // Decodes in progress, the show's own among them.
  int running_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace vistrama
