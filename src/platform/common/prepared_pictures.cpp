#include "platform/common/prepared_pictures.h"

#include <algorithm>
#include <utility>

#include "platform/picture_limits.h"

namespace vistrama {
namespace {

// Besides the picture on the screen: the next one and the one just left, or, while the
// show outpaces the decodes, the next two.
constexpr int kMostKept = 2;

// A picture the show waits for takes both cores; one prepared ahead takes the one that
// the window leaves free.
constexpr int kThreadsWhenAsked = 2;
constexpr int kThreadsAhead = 1;

// Preparations start only while fewer decodes than this run, the show's own among them:
// each takes a picture's working memory.
constexpr int kMostDecodes = 2;

}  // namespace

struct PreparedPictures::Entry {
  enum class State { kQueued, kDecoding, kReady, kFailed };

  explicit Entry(std::string entryPath) : path(std::move(entryPath)) {}
  Entry(std::string entryPath, PictureSource::Decoded result)
      : path(std::move(entryPath)), state(State::kReady), decoded(std::move(result)) {}

  std::string path;
  State state = State::kQueued;
  bool wanted = true;
  PictureSource::Decoded decoded;
};

PreparedPictures::PreparedPictures(PictureSource& source, int workers) : source_(source) {
  for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { Work(); });
}

PreparedPictures::~PreparedPictures() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  changed_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

int PreparedPictures::WorkersForThisMachine() {
  return std::thread::hardware_concurrency() >= 2 ? 2 : 0;
}

std::shared_ptr<const Picture> PreparedPictures::LoadPicture(const std::string& path) {
  if (workers_.empty()) return source_.Decode(path, kThreadsWhenAsked).picture;
  std::shared_ptr<Entry> candidate;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    candidate = Find(path);
    if (candidate && candidate->state == Entry::State::kQueued) {
      // No thread has begun it: decoding it here is sooner, and a free thread may take the
      // picture after it meanwhile.
      Forget(candidate);
      candidate.reset();
      depth_ = kMostKept;
      Schedule();
    } else if (candidate && candidate->state == Entry::State::kDecoding) {
      depth_ = kMostKept;
      Schedule();
      changed_.wait(lock, [&candidate] { return candidate->state != Entry::State::kDecoding; });
    } else if (candidate && candidate->state == Entry::State::kReady) {
      depth_ = 1;
    }
    if (candidate && candidate->state != Entry::State::kReady) candidate.reset();
    if (candidate && candidate != shown_ && candidate != justLeft_) Forget(candidate);
  }

  PictureSource::Decoded decoded;
  if (candidate && candidate->decoded.identity &&
      source_.IdentityNow(path) == candidate->decoded.identity) {
    decoded = candidate->decoded;
  } else {
    candidate.reset();
    decoded = DecodeHere(path);
  }

  std::shared_ptr<const Picture> picture = decoded.picture;
  std::shared_ptr<Entry> left;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (shown_ && shown_->path != path) left = std::exchange(justLeft_, shown_);
    shown_ = candidate ? candidate : std::make_shared<Entry>(path, std::move(decoded));
    if (justLeft_ == shown_) justLeft_.reset();
    if (Kept() > kMostKept) justLeft_.reset();
  }
  return picture;
}

// Never waits for a preparation: a jump or a step back against a run of quick steps ahead
// is loaded at once, beside the two preparations that may still be running, and no
// preparation starts until it is done.
PictureSource::Decoded PreparedPictures::DecodeHere(const std::string& path) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ++running_;
  }
  const auto done = [this] {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      --running_;
    }
    changed_.notify_all();
  };
  try {
    PictureSource::Decoded decoded = source_.Decode(path, kThreadsWhenAsked);
    done();
    return decoded;
  } catch (...) {
    done();
    throw;
  }
}

void PreparedPictures::ExpectPictures(const std::vector<std::string>& paths) {
  if (workers_.empty()) return;
  std::vector<std::shared_ptr<Entry>> dropped;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    expected_.assign(paths.begin(), paths.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                        paths.size(), std::size_t{kMostKept})));
    if (expected_.empty()) {
      dropped.push_back(std::move(justLeft_));
      justLeft_.reset();
    }
    for (const std::shared_ptr<Entry>& entry : std::vector(ahead_)) {
      if (IsExpected(entry->path)) continue;
      dropped.push_back(entry);
      Forget(entry);
    }
    Schedule();
  }
  // The pictures dropped are freed here, outside the lock.
}

bool PreparedPictures::WaitUntilSettled(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, limit, [this] { return queue_.empty() && decoding_ == 0; });
}

int PreparedPictures::KeptCount() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return Kept();
}

void PreparedPictures::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock,
                  [this] { return stopping_ || (!queue_.empty() && running_ < kMostDecodes); });
    if (stopping_) return;
    const std::shared_ptr<Entry> entry = queue_.front();
    queue_.pop_front();
    entry->state = Entry::State::kDecoding;
    ++decoding_;
    ++running_;
    lock.unlock();
    // A picture that fails here is loaded again when it is reached, and fails there.
    PictureSource::Decoded decoded;
    bool ready = false;
    try {
      decoded = source_.Decode(entry->path, kThreadsAhead);
      ready = decoded.identity.has_value() && decoded.bytes <= kMostPreparedPictureBytes;
    } catch (...) {
      ready = false;
    }
    lock.lock();
    --decoding_;
    --running_;
    if (!entry->wanted) --orphans_;
    entry->state = ready ? Entry::State::kReady : Entry::State::kFailed;
    if (entry->wanted) entry->decoded = std::move(decoded);
    Schedule();
    changed_.notify_all();
  }
}

int PreparedPictures::Kept() const {
  const auto holding = std::count_if(ahead_.begin(), ahead_.end(), [](const auto& entry) {
    return entry->state != Entry::State::kFailed;
  });
  return static_cast<int>(holding) + orphans_ + (justLeft_ ? 1 : 0);
}

bool PreparedPictures::IsExpected(const std::string& path) const {
  return std::find(expected_.begin(), expected_.end(), path) != expected_.end();
}

std::shared_ptr<PreparedPictures::Entry> PreparedPictures::Find(const std::string& path) const {
  for (const std::shared_ptr<Entry>& entry : ahead_) {
    if (entry->path == path) return entry;
  }
  if (justLeft_ && justLeft_->path == path) return justLeft_;
  if (shown_ && shown_->path == path) return shown_;
  return nullptr;
}

// The entry leaves the pictures ahead; one in progress finishes on its own thread and
// its picture is dropped there.
void PreparedPictures::Forget(const std::shared_ptr<Entry>& entry) {
  const auto found = std::find(ahead_.begin(), ahead_.end(), entry);
  if (found == ahead_.end()) return;
  ahead_.erase(found);
  queue_.erase(std::remove(queue_.begin(), queue_.end(), entry), queue_.end());
  if (entry->state == Entry::State::kDecoding && entry->wanted) ++orphans_;
  entry->wanted = false;
}

// The expected pictures not yet kept or on their way are queued, the likeliest first,
// while there is room: the picture just left gives way to them. As many are on their way
// as the show looks ahead.
void PreparedPictures::Schedule() {
  const std::size_t depth = std::min(depth_, expected_.size());
  for (std::size_t i = 0; i < depth; ++i) {
    const std::string& path = expected_[i];
    if (Find(path)) continue;
    if (decoding_ + queue_.size() >= depth_) return;
    if (Kept() >= kMostKept) justLeft_.reset();
    if (Kept() >= kMostKept) return;
    auto entry = std::make_shared<Entry>(path);
    ahead_.push_back(entry);
    queue_.push_back(std::move(entry));
    changed_.notify_all();
  }
}

}  // namespace vistrama
