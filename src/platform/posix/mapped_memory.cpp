#include "platform/posix/mapped_memory.h"

#include <sys/mman.h>

#include <cstdlib>

namespace vistrama {

void* TakeMappedMemory(std::size_t bytes) {
#ifdef MAP_POPULATE
  void* data = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (data == MAP_FAILED) return nullptr;
#ifdef MADV_WIPEONFORK
  // A library that forks (D-Bus starting a session bus, for one) would otherwise mark
  // every page copy-on-write, and the next picture written here would fault each page
  // in again. A child gets the range empty instead: still there, but never shared.
  ::madvise(data, bytes, MADV_WIPEONFORK);
#endif
  return data;
#else
  return std::malloc(bytes);
#endif
}

void GiveMappedMemory(void* data, std::size_t bytes) {
  if (data == nullptr) return;
#ifdef MAP_POPULATE
  ::munmap(data, bytes);
#else
  static_cast<void>(bytes);
  std::free(data);
#endif
}

}  // namespace vistrama
