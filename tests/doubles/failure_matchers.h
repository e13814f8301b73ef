#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "runtime/failure.h"

namespace vistrama::testing {

// The number of the Failure that `action` raises, or 0 when it raises none.
inline std::int32_t FailureNumberOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure.Number();
  }
  return 0;
}

inline std::int32_t NumberOf(FailureNumber number) {
  return static_cast<std::int32_t>(number);
}

}  // namespace vistrama::testing
