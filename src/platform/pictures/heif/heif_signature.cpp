#include "platform/pictures/heif/heif_signature.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace vistrama {
namespace {

constexpr std::size_t kHeaderBytes = 8;
constexpr std::size_t kBrandBytes = 4;

std::uint32_t Big32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  }
  return value;
}

// The brands of a file type box as far as `head` holds it: the major brand, then the
// minor version, then the compatible brands.
std::string_view FileTypeBody(std::string_view head) {
  if (head.size() < kHeaderBytes + kBrandBytes || head.substr(4, 4) != "ftyp") return {};
  const std::uint32_t size = Big32(head, 0);
  if (size < kHeaderBytes + kBrandBytes) return {};
  return head.substr(kHeaderBytes, std::min<std::size_t>(size, head.size()) - kHeaderBytes);
}

bool IsOneOf(std::string_view brand, std::string_view brands) {
  for (std::size_t at = 0; at + kBrandBytes <= brands.size(); at += kBrandBytes) {
    if (brand == brands.substr(at, kBrandBytes)) return true;
  }
  return false;
}

}  // namespace

bool HasMajorBrand(std::string_view head, std::string_view brand) {
  const std::string_view body = FileTypeBody(head);
  return !body.empty() && body.substr(0, kBrandBytes) == brand.substr(0, kBrandBytes);
}

bool HasAnyBrand(std::string_view head, std::string_view brands) {
  const std::string_view body = FileTypeBody(head);
  if (body.empty()) return false;
  if (IsOneOf(body.substr(0, kBrandBytes), brands)) return true;
  for (std::size_t at = 2 * kBrandBytes; at + kBrandBytes <= body.size(); at += kBrandBytes) {
    if (IsOneOf(body.substr(at, kBrandBytes), brands)) return true;
  }
  return false;
}

bool IsHeif(std::string_view head) {
  return HasAnyBrand(head, "heicheixhevchevxheimheishevmhevsmif1msf1avifavis");
}

}  // namespace vistrama
