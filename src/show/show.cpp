#include "show/show.h"

#include <exception>

namespace vistrama {

void EndProgram(Show& show) {
  show.Services.process.EndProgram(ExitStatus::Normal);
  // A platform whose end returned would let the show run on past its end.
  std::terminate();
}

}  // namespace vistrama
