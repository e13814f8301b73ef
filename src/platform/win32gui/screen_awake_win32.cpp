#include <windows.h>

#include "platform/screen_awake.h"

namespace vistrama {
namespace {

// The state belongs to the calling thread, the program's one thread, and lapses with it.
class ExecutionStateAwake final : public ScreenAwake {
 public:
  ExecutionStateAwake() { SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED); }
  ~ExecutionStateAwake() override { SetThreadExecutionState(ES_CONTINUOUS); }
};

}  // namespace

std::unique_ptr<ScreenAwake> KeepScreenAwake() {
  return std::make_unique<ExecutionStateAwake>();
}

}  // namespace vistrama
