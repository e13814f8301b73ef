#pragma once

#include <cstdint>

#include "show/show.h"

namespace vistrama {

// Tells the picture loader which pictures the show will most likely show next, from the
// picture CurrentIndex names: while the timer ticks, the two that its next ticks would
// show, starting over at picture 1 as a tick would; otherwise the next two in the
// direction of the last step (`direction`, 1 or -1). Pictures beyond the catalogue, where
// the show would end, are not among them.
void ExpectLikelyPictures(Show& show, bool timerTicks, std::int32_t direction);

// Tells the picture loader that nothing is likely: a prompt may name any picture.
void ExpectNoPicture(Show& show);

// Tells the picture loader to expect picture 1, before the show has loaded its index: the
// index is read aside, on a show record of its own, with no box shown and no end of the
// program, so that whatever fails there fails again, as before, when the show loads it.
void ExpectFirstPicture(Show& show);

}  // namespace vistrama
