#include "ico_file.h"

#include <cstdint>

namespace vistrama::tools {
namespace {

constexpr std::size_t kHeaderBytes = 6;
constexpr std::size_t kEntryBytes = 16;

void AppendLittleEndian(std::string& bytes, std::uint32_t value, int count) {
  for (int i = 0; i < count; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

std::string IcoFile(const std::vector<IcoImage>& images) {
  std::string ico;
  AppendLittleEndian(ico, 0, 2);  // reserved
  AppendLittleEndian(ico, 1, 2);  // an icon, not a cursor
  AppendLittleEndian(ico, static_cast<std::uint32_t>(images.size()), 2);
  std::size_t offset = kHeaderBytes + kEntryBytes * images.size();
  for (const IcoImage& image : images) {
    const auto side = static_cast<std::uint32_t>(image.side % 256);  // 0 stands for 256
    AppendLittleEndian(ico, side, 1);
    AppendLittleEndian(ico, side, 1);
    AppendLittleEndian(ico, 0, 1);   // no palette
    AppendLittleEndian(ico, 0, 1);   // reserved
    AppendLittleEndian(ico, 1, 2);   // colour planes
    AppendLittleEndian(ico, 32, 2);  // bits a pixel
    AppendLittleEndian(ico, static_cast<std::uint32_t>(image.png.size()), 4);
    AppendLittleEndian(ico, static_cast<std::uint32_t>(offset), 4);
    offset += image.png.size();
  }
  for (const IcoImage& image : images) ico += image.png;
  return ico;
}

}  // namespace vistrama::tools
