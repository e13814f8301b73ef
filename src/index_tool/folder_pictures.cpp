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

#include "index_tool/caption_cleaning.h"
#include "index_tool/name_checks.h"
#include "index_tool/picture_content.h"
#include "platform/pictures/picture_formats.h"

namespace vistrama::index_tool {
namespace {

namespace fs = std::filesystem;

bool IsPicture(const fs::directory_entry& entry) {
  std::error_code error;
  if (!entry.is_regular_file(error)) return false;
  return IsPictureExtension(entry.path().extension().string());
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

// Whether the show could open the file as a picture; warns about one it could not.
bool Listed(const fs::path& file, const FolderScan& scan, const Warning& warn) {
  std::string error;
  const PictureContent content = ContentOf(file.string(), error);
  if (content == PictureContent::Picture || scan.keepUnreadable) return true;
  const std::string why = content == PictureContent::Empty         ? "the file is empty"
                          : content == PictureContent::NotAPicture ? "the file holds no picture"
                                                                   : "cannot be read: " + error;
  warn(Printable(file.string()) + ": left out, " + why + " (--keep-unreadable keeps it)");
  return false;
}

Found Examine(const fs::path& file, const FolderScan& scan, const Warning& warn) {
  const PictureMetadata metadata = scan.readMetadata(file.string());
  const CleanedCaption caption = CleanCaption(metadata.caption.value_or(file.stem().string()));
  // A name that needs cleaning is refused with its own message when the index is written.
  if (caption.cleaned && metadata.caption) {
    warn(Printable(file.string()) +
         ": control characters and bytes that are not UTF-8 are left out of the caption");
  }
  if (caption.cut) {
    warn(Printable(file.string()) + ": the caption is cut to its first " +
         std::to_string(kMostCaptionCharacters) + " characters");
  }
  FolderPicture picture{file.filename().string(), file.string(), caption.text};
  return {std::move(picture), metadata.taken.value_or(ModifiedAt(file))};
}

}  // namespace

std::vector<FolderPicture> FolderPictures(const std::string& folder, const FolderScan& scan,
                                          const Warning& warn) {
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  if (error) throw std::runtime_error(Printable(folder) + ": " + error.message());
  std::vector<Found> found;
  for (const fs::directory_entry& entry : entries) {
    if (IsPicture(entry) && Listed(entry.path(), scan, warn)) {
      found.push_back(Examine(entry.path(), scan, warn));
    }
  }
  std::ranges::sort(found, [&scan](const Found& a, const Found& b) {
    if (scan.order == PictureOrder::Name) return a.picture.name < b.picture.name;
    return std::tie(a.takenAt, a.picture.name) < std::tie(b.takenAt, b.picture.name);
  });
  std::vector<FolderPicture> pictures;
  for (Found& each : found) pictures.push_back(std::move(each.picture));
  return pictures;
}

}  // namespace vistrama::index_tool
