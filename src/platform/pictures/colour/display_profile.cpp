#include "platform/pictures/colour/display_profile.h"

#include <mutex>
#include <utility>

namespace vistrama {
namespace {

std::mutex& Guard() {
  static std::mutex guard;
  return guard;
}

DisplayProfile& Current() {
  static DisplayProfile current;
  return current;
}

}  // namespace

void SetDisplayProfile(std::vector<std::uint8_t> icc) {
  auto shared =
      icc.empty() ? nullptr : std::make_shared<const std::vector<std::uint8_t>>(std::move(icc));
  const std::lock_guard lock(Guard());
  Current().icc = std::move(shared);
  ++Current().generation;
}

DisplayProfile CurrentDisplayProfile() {
  const std::lock_guard lock(Guard());
  return Current();
}

}  // namespace vistrama
