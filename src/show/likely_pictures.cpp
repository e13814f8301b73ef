#include "show/likely_pictures.h"

#include <limits>
#include <string>
#include <vector>

#include "show/picture_path.h"

namespace vistrama {
namespace {

constexpr int kLookAhead = 2;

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

}  // namespace vistrama
