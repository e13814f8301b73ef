#pragma once

namespace vistrama {

// Has the heap keep the large blocks a picture frees for the next picture, instead of
// handing them back to the system: a decoder's working memory (a progressive JPEG's
// coefficients) is then taken again without touching fresh pages, each of which costs a
// page fault on first touch. All threads share one heap, so the peak stays what the
// largest picture needs, however many threads decoded the pictures before it.
void KeepLargeBlocks();

}  // namespace vistrama
