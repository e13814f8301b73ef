#include "index_tool/folder_pictures.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <tuple>

#include "index_tool/picture_metadata.h"

namespace vistrama::index_tool {
namespace {

namespace fs = std::filesystem;

// The extensions of the formats that the show decodes.
constexpr std::array<std::string_view, 21> kPictureExtensions = {
    ".jpg",  ".jpeg", ".jpe", ".png", ".gif", ".bmp", ".webp", ".tif", ".tiff", ".ico", ".heic",
    ".heif", ".avif", ".jxl", ".dng", ".cr2", ".cr3", ".nef",  ".arw", ".svg",  ".svgz"};

std::string LowerCase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

bool IsPicture(const fs::directory_entry& entry) {
  std::error_code error;
  if (!entry.is_regular_file(error)) return false;
  const std::string extension = LowerCase(entry.path().extension().string());
  return std::ranges::find(kPictureExtensions, extension) != kPictureExtensions.end();
}

// The file's modification time as EXIF writes times, in local time.
std::string ModifiedAt(const fs::path& file) {
  struct stat status {};
  if (stat(file.c_str(), &status) != 0) return {};
  std::tm local{};
  localtime_r(&status.st_mtime, &local);
  std::array<char, 32> text{};
  std::strftime(text.data(), text.size(), "%Y:%m:%d %H:%M:%S", &local);
  return text.data();
}

struct Found {
  FolderPicture picture;
  std::string takenAt;
};

Found Examine(const fs::path& file) {
  const PictureMetadata metadata = ReadPictureMetadata(file.string());
  FolderPicture picture{file.filename().string(), file.string(),
                        metadata.caption.value_or(file.stem().string())};
  return {std::move(picture), metadata.taken.value_or(ModifiedAt(file))};
}

}  // namespace

std::vector<FolderPicture> FolderPictures(const std::string& folder, PictureOrder order) {
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  if (error) throw std::runtime_error(folder + ": " + error.message());
  std::vector<Found> found;
  for (const fs::directory_entry& entry : entries) {
    if (IsPicture(entry)) found.push_back(Examine(entry.path()));
  }
  std::ranges::sort(found, [order](const Found& a, const Found& b) {
    if (order == PictureOrder::Name) return a.picture.name < b.picture.name;
    return std::tie(a.takenAt, a.picture.name) < std::tie(b.takenAt, b.picture.name);
  });
  std::vector<FolderPicture> pictures;
  for (Found& each : found) pictures.push_back(std::move(each.picture));
  return pictures;
}

}  // namespace vistrama::index_tool
