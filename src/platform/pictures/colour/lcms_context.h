#pragma once

#include <lcms2.h>

#include <atomic>
#include <cstdint>

namespace vistrama {

// An lcms2 context of one's own for each transform: its errors are caught here rather than
// by lcms2's process-wide handler, which two decoding threads would share, and its memory
// is counted, so that a profile that claims huge tables fails at the allocation instead of
// taking it. Lives as long as the transform made in it.
class LcmsContext {
 public:
  explicit LcmsContext(std::int64_t mostBytes);
  ~LcmsContext();
  LcmsContext(const LcmsContext&) = delete;
  LcmsContext& operator=(const LcmsContext&) = delete;

  // Null when lcms2 could not make one.
  cmsContext Get() const { return context_; }

  // Whether lcms2 reported an error, or was refused memory, in this context.
  bool Failed() const { return state_.failed.load(std::memory_order_relaxed); }
  // Forgets errors so far, once what raised them has been given up.
  void ClearFailed() { state_.failed.store(false, std::memory_order_relaxed); }

 private:
  struct State {
    std::int64_t mostBytes;
    std::atomic<std::int64_t> bytes{0};
    std::atomic<bool> failed{false};
  };

  static void* Allocate(cmsContext context, cmsUInt32Number size);
  static void Free(cmsContext context, void* block);
  static void* Reallocate(cmsContext context, void* block, cmsUInt32Number size);
  static void Report(cmsContext context, cmsUInt32Number code, const char* text);
  static State* StateOf(cmsContext context);

  State state_;
  cmsContext context_ = nullptr;
};

}  // namespace vistrama
