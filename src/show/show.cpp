#include "show/show.h"

namespace vistrama {

void EndProgram(Show& show) {
  show.platform.process.EndProgram(ExitStatus::Normal);
}

}  // namespace vistrama
