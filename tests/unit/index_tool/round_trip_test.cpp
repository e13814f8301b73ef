// An index made for a tree of folders, loaded by the show's own loader through the real
// file opener, names every picture by a path that resolves to the file it came from.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "doubles/scratch_folder.h"
#include "index_tool/make_index.h"
#include "loaded_show.h"
#include "platform/common/file_text_files.h"
#include "platform/host_paths.h"
#include "show/index_loading.h"
#include "show/picture_path.h"
#include "tagged_pictures.h"

namespace vistrama::index_tool {
namespace {

using testing::ScratchFolder;

struct RoundTripCase {
  const char* name;
  bool big5;
  std::string drivePrefix;  // relative to the scratch folder when it starts with '/'
};

void PrintTo(const RoundTripCase& c, std::ostream* out) {
  *out << c.name;
}

class RoundTrip : public ::testing::TestWithParam<RoundTripCase> {
 protected:
  void SetUp() override {
    environment_.UnmapAllDrives();
    // Two folders whose names differ only by letter case, blanks, Chinese names and a
    // comma; the pictures of each folder in the order of their names' bytes.
    for (const std::string file :
         {"Photos/Garden Party/Rose.JPG", "Photos/Garden Party/tulip, red.png",
          "photos/garden party/rose.jpg", "照片/海邊 港口/Sea.webp", "照片/海邊 港口/日出.jpg"}) {
      expected_.push_back(scratch_.Write(file, kTinyJpeg));
    }
    scratch_.Write("Photos/Garden Party/notes.txt", "not a picture at all");
  }

  std::vector<std::string> Folders() const {
    return {scratch_.Path() + "/Photos/Garden Party", scratch_.Path() + "/photos/garden party",
            scratch_.Path() + "/照片/海邊 港口"};
  }

  // The catalogue's pictures, by number, as host paths.
  std::vector<std::string> LoadedPictures(const std::string& indexFile) {
    std::vector<std::string> paths;
    for (const LoadedPicture& picture : LoadShow(indexFile)) paths.push_back(picture.hostPath);
    return paths;
  }

  ScratchFolder scratch_;
  testing::ScopedEnvironment environment_;
  std::vector<std::string> expected_;
};

TEST_P(RoundTrip, EveryPictureResolvesToItsOwnFile) {
  IndexOptions options;
  options.order = PictureOrder::Name;
  options.big5 = GetParam().big5;
  options.folders = Folders();
  const std::string& prefix = GetParam().drivePrefix;
  options.settings.drivePrefix = prefix.starts_with('/') ? scratch_.Path() + prefix : prefix;
  std::vector<std::string> warnings;
  const std::string index = scratch_.Write(
      "show.vtm", MakeIndex(options, [&](const std::string& w) { warnings.push_back(w); }));

  EXPECT_EQ(LoadedPictures(index), expected_);
  EXPECT_TRUE(warnings.empty());
}

INSTANTIATE_TEST_SUITE_P(IndexTool, RoundTrip,
                         ::testing::Values(RoundTripCase{"Utf8OnTheProgramsDrive", false, ""},
                                           RoundTripCase{"Big5OnTheProgramsDrive", true, ""},
                                           RoundTripCase{"Utf8BelowAFolderPrefix", false, "/"},
                                           RoundTripCase{"Big5BelowAFolderPrefix", true, "/"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vistrama::index_tool
