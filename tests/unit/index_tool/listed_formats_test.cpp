// vistrama-index lists the files of every format the show opens, and its manual page
// names them, both from the one list of formats.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "doubles/scratch_folder.h"
#include "index_tool/folder_pictures.h"
#include "platform/pictures/picture_formats.h"

namespace vistrama::index_tool {
namespace {

using namespace std::string_literals;
using testing::ScratchFolder;

// The first bytes of a file of each format, as its content test looks at them. A new
// format needs its row here as well, so that this test proves it is listed.
const std::map<std::string_view, std::string> kHeads = {
    {"jpeg", "\xFF\xD8\xFF\xE0"s},
    {"png", "\x89PNG\r\n\x1A\n"s},
    {"gif", "GIF89a"s},
    {"bmp", "BM"s},
    {"webp", "RIFF\0\0\0\0WEBPVP8 "s},
    {"raw", "II*\0\x10\0\0\0CR\x02\0"s},
    {"tiff", "II*\0\x08\0\0\0"s},
    {"ico", "\0\0\1\0\1\0"s},
    {"heif",
     "\0\0\0\x18"
     "ftypheic\0\0\0\0mif1heic"s},
    {"jxl", "\xFF\x0A"s},
    {"svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>"s},
    {"pnm", "P6\n1 1\n255\n\xFF\0\0"s},
    {"xpm", "/* XPM */\nstatic char* a[] = {"s},
    {"xbm", "#define a_width 1\n#define a_height 1\n"s},
    {"icns", "icns\0\0\0\x08"s},
    {"mng", "\x8AMNG\r\n\x1A\n"s},
    {"tga", "\0\0\2\0\0\0\0\0\0\0\0\0\1\0\1\0\x18\0"s},
    {"wbmp", "\0\0\1\1\0"s},
};

TEST(ListedFormats, EveryExtensionOfEveryFormatIsListedInAnyLetterCase) {
  ScratchFolder scratch;
  std::vector<std::string> written;
  for (const PictureFormat& format : PictureFormats()) {
    const auto head = kHeads.find(format.name);
    ASSERT_NE(head, kHeads.end()) << "no first bytes for the format " << format.name;
    for (const std::string_view extension : format.extensions) {
      std::string upper(extension);
      std::ranges::transform(upper, upper.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
      });
      for (const std::string& name : {"a" + std::string(extension), "b" + upper}) {
        scratch.Write(name, head->second);
        written.push_back(name);
      }
    }
  }
  scratch.Write("notes.txt", "not a picture");
  std::vector<std::string> warnings;
  std::vector<std::string> listed;
  for (const FolderPicture& picture :
       FolderPictures(scratch.Path(), {PictureOrder::Name},
                      [&](const std::string& warning) { warnings.push_back(warning); })) {
    listed.push_back(picture.name);
  }
  std::ranges::sort(written);
  std::ranges::sort(listed);
  EXPECT_EQ(listed, written);
  EXPECT_TRUE(warnings.empty()) << warnings.front();
}

TEST(ListedFormats, TheManualPageNamesEveryExtension) {
  std::ifstream page(VISTRAMA_INDEX_MANUAL_PAGE);
  ASSERT_TRUE(page) << "cannot read " << VISTRAMA_INDEX_MANUAL_PAGE;
  std::stringstream text;
  text << page.rdbuf();
  for (const PictureFormat& format : PictureFormats()) {
    for (const std::string_view extension : format.extensions) {
      EXPECT_NE(text.str().find("*" + std::string(extension) + "*"), std::string::npos)
          << "vistrama-index(1) does not name *" << extension << "* of " << format.name;
    }
  }
}

}  // namespace
}  // namespace vistrama::index_tool
