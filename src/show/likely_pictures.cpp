#include "show/likely_pictures.h"

#include <exception>
#include <limits>
#include <string>
#include <vector>

#include "show/index_loading.h"
#include "show/picture_path.h"

namespace vistrama {
namespace {

constexpr int kLookAhead = 2;

// The end of a reading aside, which ends nothing else.
struct ReadingAsideEnded {};

// The show's process for a reading aside: the same program folder and argument, and an
// end that only ends the reading.
class ProcessAside final : public Process {
 public:
  explicit ProcessAside(Process& process) : process_(process) {}
  bool AnotherCopyRunning() override { return false; }
  std::string ProgramFolder() override { return process_.ProgramFolder(); }
  std::string CommandLineArgument() override { return process_.CommandLineArgument(); }
  [[noreturn]] void EndProgram(ExitStatus) override { throw ReadingAsideEnded{}; }

 private:
  Process& process_;
};

// Boxes that a reading aside keeps to itself.
class SilentDialogs final : public Dialogs {
 public:
  std::int32_t MsgBox(const std::string&, std::int32_t, const std::string&) override {
    return kMsgBoxResultOk;
  }
  std::string InputBox(const std::string&, const std::string&, const std::string&) override {
    return {};
  }
  void ShowStandardError(const Failure&) override {}
};

// Worked out in 64 bits on copies: looking ahead changes nothing of the show and never
// overflows where a tick or a step would fail.
std::vector<std::string> LikelyPaths(const ShowState& state, bool timerTicks,
                                     std::int32_t direction) {
  std::vector<std::string> paths;
  std::int64_t n = state.CurrentIndex;
  std::int64_t loopsDone = state.LoopsDone;
  for (int i = 0; i < kLookAhead; ++i) {
    if (timerTicks) {
      ++n;
      if (n > state.PictureCount && IsTrue(state.LoopShow)) {
        if (loopsDone >= state.LoopLimit) break;
        n = 1;
        ++loopsDone;
      }
    } else {
      n += direction;
    }
    if (n < 1 || n > state.PictureCount || n > std::numeric_limits<std::int16_t>::max()) break;
    paths.push_back(CataloguePath(state, static_cast<std::int16_t>(n)));
  }
  return paths;
}

}  // namespace

void ExpectLikelyPictures(Show& show, bool timerTicks, std::int32_t direction) {
  show.Services.pictures.ExpectPictures(LikelyPaths(show.State, timerTicks, direction));
}

void ExpectNoPicture(Show& show) {
  show.Services.pictures.ExpectPictures({});
}

void ExpectFirstPicture(Show& show) {
  const Platform& services = show.Services;
  ProcessAside process(services.process);
  SilentDialogs dialogs;
  Show aside{ShowState{}, Platform{process, dialogs, services.files, services.pictures,
                                   services.screen, services.api}};
  try {
    LoadIndexFile(aside);
  } catch (const ReadingAsideEnded&) {
    return;
  } catch (const std::exception&) {
    return;
  }
  if (aside.State.PictureCount >= 1) {
    services.pictures.ExpectPictures({CataloguePath(aside.State, 1)});
  }
}

}  // namespace vistrama
