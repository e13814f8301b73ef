#pragma once

namespace vistrama {

// The points between the writes of registration where a process may be killed: before
// and after each file is written and renamed into place, and around each helper program.
// A test sets a hook that stops the process at one of them, to prove that the next start
// completes whatever the killed one left; without a hook they do nothing.
using FaultHook = void (*)();

void SetFaultHook(FaultHook hook);
void FaultPoint();

}  // namespace vistrama
