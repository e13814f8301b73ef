#pragma once

namespace vistrama {

// Has the heap keep the large blocks a picture frees for the next picture, instead of
// handing them back to the system: a decoder's working memory (a progressive JPEG's
// coefficients) is then taken again without touching fresh pages, each of which costs a
// page fault on first touch. The peak stays what the largest picture needs.
void KeepLargeBlocks();

}  // namespace vistrama
