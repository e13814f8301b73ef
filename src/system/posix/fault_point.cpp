#include "system/posix/fault_point.h"

namespace vistrama {
namespace {

FaultHook hook = nullptr;

}  // namespace

void SetFaultHook(FaultHook newHook) {
  hook = newHook;
}

void FaultPoint() {
  if (hook != nullptr) hook();
}

}  // namespace vistrama
