#include "platform/posix/heap.h"

// Any C library header tells whether this is glibc.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vistrama {
namespace {

#if defined(__GLIBC__)
// Free memory at the top of the heap beyond this goes back to the system: more than the
// working memory of the largest picture that the limits let through.
constexpr int kKeptFreeBytes = 512 << 20;
#endif

}  // namespace

void KeepLargeBlocks() {
#if defined(__GLIBC__)
  // glibc maps every block above at most 32 MB afresh and unmaps it when freed; without
  // such mappings large blocks come from the heap too, where freed memory stays.
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, kKeptFreeBytes);
  // Each thread that glibc sees allocating at once gets an arena of its own, and each
  // arena keeps its own freed blocks: the decoding threads of libheif, dav1d and libjxl
  // would each hold a picture's worth of working memory between pictures. One arena
  // keeps one set of free blocks, reused by whichever thread decodes next.
  mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace vistrama
