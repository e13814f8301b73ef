#include "platform/pictures/colour/lcms_context.h"

#include <lcms2_plugin.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace vistrama {
namespace {

// Each block starts with its size, so that freeing it gives its bytes back to the count;
// the header keeps the block aligned for anything lcms2 stores in it.
constexpr std::size_t kHeader = alignof(std::max_align_t);

}  // namespace

LcmsContext::LcmsContext(std::int64_t mostBytes) {
  state_.mostBytes = mostBytes;
  static cmsPluginMemHandler memory = {
      .base = {cmsPluginMagicNumber, 2000, cmsPluginMemHandlerSig, nullptr},
      .MallocPtr = Allocate,
      .FreePtr = Free,
      .ReallocPtr = Reallocate,
      .MallocZeroPtr = nullptr,
      .CallocPtr = nullptr,
      .DupPtr = nullptr};
  context_ = cmsCreateContext(&memory, &state_);
  if (context_ != nullptr) cmsSetLogErrorHandlerTHR(context_, Report);
}

LcmsContext::~LcmsContext() {
  if (context_ != nullptr) cmsDeleteContext(context_);
}

LcmsContext::State* LcmsContext::StateOf(cmsContext context) {
  return context == nullptr ? nullptr : static_cast<State*>(cmsGetContextUserData(context));
}

void* LcmsContext::Allocate(cmsContext context, cmsUInt32Number size) {
  State* state = StateOf(context);
  if (state != nullptr) {
    const std::int64_t after = state->bytes.fetch_add(size) + size;
    if (after > state->mostBytes) {
      state->bytes.fetch_sub(size);
      state->failed.store(true, std::memory_order_relaxed);
      return nullptr;
    }
  }
  auto* block = static_cast<unsigned char*>(std::malloc(kHeader + size));
  if (block == nullptr) {
    if (state != nullptr) state->bytes.fetch_sub(size);
    return nullptr;
  }
  std::memcpy(block, &size, sizeof size);
  return block + kHeader;
}

void LcmsContext::Free(cmsContext context, void* block) {
  if (block == nullptr) return;
  auto* start = static_cast<unsigned char*>(block) - kHeader;
  cmsUInt32Number size = 0;
  std::memcpy(&size, start, sizeof size);
  if (State* state = StateOf(context)) state->bytes.fetch_sub(size);
  std::free(start);
}

void* LcmsContext::Reallocate(cmsContext context, void* block, cmsUInt32Number size) {
  void* moved = Allocate(context, size);
  if (moved == nullptr || block == nullptr) return moved;
  cmsUInt32Number old = 0;
  std::memcpy(&old, static_cast<unsigned char*>(block) - kHeader, sizeof old);
  std::memcpy(moved, block, old < size ? old : size);
  Free(context, block);
  return moved;
}

void LcmsContext::Report(cmsContext context, cmsUInt32Number, const char*) {
  if (State* state = StateOf(context)) state->failed.store(true, std::memory_order_relaxed);
}

}  // namespace vistrama
