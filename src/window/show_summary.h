#pragma once

#include <cstdint>
#include <string>

#include "show/show.h"

namespace vistrama {

// The eight lines of the show summary. `timerWasEnabled` is the timer's state before the
// summary stopped it; the interval is the timer's live one.
std::string SummaryText(Show& show, bool timerWasEnabled, std::int32_t timerInterval);

}  // namespace vistrama
