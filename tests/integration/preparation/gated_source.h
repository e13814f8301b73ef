#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/common/prepared_pictures.h"

namespace vistrama::testing {

// A picture source whose decodes on any thread but the one that made it (the threads
// that prepare ahead) wait at a gate until it opens, a minute at most, so that a test
// can act while a preparation is in progress; a path let through never waits. Counts the
// decodes.
class GatedSource final : public PictureSource {
 public:
  explicit GatedSource(PictureSource& inner) : inner_(inner) {}

  Decoded Decode(const std::string& path, int threads) override {
    ++decodes_;
    if (std::this_thread::get_id() != owner_ && path != letThrough_) {
      std::unique_lock<std::mutex> lock(mutex_);
      atGate_.push_back(path);
      changed_.notify_all();
      changed_.wait_for(lock, std::chrono::minutes(1), [this] { return open_; });
      atGate_.erase(std::find(atGate_.begin(), atGate_.end(), path));
    }
    return inner_.Decode(path, threads);
  }

  std::optional<FileIdentity> IdentityNow(const std::string& path) override {
    return inner_.IdentityNow(path);
  }

  // Whether every one of `paths` waits at the gate at once before the deadline.
  bool WaitAtGate(const std::vector<std::string>& paths,
                  std::chrono::seconds limit = std::chrono::seconds(30)) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, limit, [&] {
      return std::all_of(paths.begin(), paths.end(), [this](const std::string& path) {
        return std::find(atGate_.begin(), atGate_.end(), path) != atGate_.end();
      });
    });
  }

  bool IsAtGate(const std::string& path) {
    const std::lock_guard<std::mutex> lock(mutex_);
    return std::find(atGate_.begin(), atGate_.end(), path) != atGate_.end();
  }

  int Decodes() const { return decodes_; }

  // Before any decode.
  void LetThrough(const std::string& path) { letThrough_ = path; }

  void Open() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      open_ = true;
    }
    changed_.notify_all();
  }

 private:
  PictureSource& inner_;
  const std::thread::id owner_ = std::this_thread::get_id();
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> atGate_;
  bool open_ = false;
  std::string letThrough_;
  std::atomic<int> decodes_ = 0;
};

}  // namespace vistrama::testing
