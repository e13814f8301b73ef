#pragma once

#include <jxl/memory_manager.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/picture_limits.h"

namespace vistrama {

// The allocations that libjxl makes through its memory manager, held to what is left of
// the working memory: one that would go past it fails, and libjxl then reports an error.
class JxlBoundedMemory {
 public:
  explicit JxlBoundedMemory(std::int64_t mostBytes) : left_(mostBytes) {
    manager_.opaque = this;
    manager_.alloc = Allocate;
    manager_.free = Free;
  }
  const JxlMemoryManager* manager() const { return &manager_; }
  bool Take(std::int64_t bytes) {
    if (left_.fetch_sub(bytes) < bytes) {
      left_.fetch_add(bytes);
      return false;
    }
    return true;
  }
  void Give(std::int64_t bytes) { left_.fetch_add(bytes); }

 private:
  // Each block carries its size in front of it, aligned as malloc aligns.
  static constexpr size_t kHeader = alignof(std::max_align_t);

  static void* Allocate(void* opaque, size_t size) {
    auto* memory = static_cast<JxlBoundedMemory*>(opaque);
    if (size > static_cast<size_t>(kMostDecoderBytes)) return nullptr;
    const auto bytes = static_cast<std::int64_t>(size + kHeader);
    if (!memory->Take(bytes)) return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (block == nullptr) {
      memory->Give(bytes);
      return nullptr;
    }
    *reinterpret_cast<size_t*>(block) = size;
    return block + kHeader;
  }

  static void Free(void* opaque, void* address) {
    if (address == nullptr) return;
    auto* block = static_cast<unsigned char*>(address) - kHeader;
    static_cast<JxlBoundedMemory*>(opaque)->Give(
        static_cast<std::int64_t>(*reinterpret_cast<size_t*>(block) + kHeader));
    std::free(block);
  }

  JxlMemoryManager manager_{};
  std::atomic<std::int64_t> left_;
};

}  // namespace vistrama
