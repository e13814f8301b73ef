// The pictures of a folder: their order by time taken or by name, and their captions
// from EXIF, XMP and IPTC metadata in that order of preference.
#include "index_tool/folder_pictures.h"

#include <gtest/gtest.h>
#include <utime.h>

#include <cstdio>
#include <cstdlib>
#include <exiv2/exiv2.hpp>
#include <string>
#include <vector>

#include "doubles/scratch_folder.h"
#include "index_tool/make_index.h"
#include "tagged_pictures.h"

namespace vistrama::index_tool {
namespace {

using testing::ScratchFolder;

void SetModified(const std::string& path, std::time_t when) {
  const utimbuf times{when, when};
  ASSERT_EQ(utime(path.c_str(), &times), 0);
}

struct CaptionCase {
  const char* name;
  Tags tags;
  std::string caption;
};

void PrintTo(const CaptionCase& c, std::ostream* out) {
  *out << c.name;
}

class Captions : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(Captions, ComeFromTheFirstMetadataThatHasOne) {
  ScratchFolder scratch;
  WritePicture(scratch, "IMG 0001.JPG", GetParam().tags);
  const std::vector<FolderPicture> pictures =
      FolderPictures(scratch.Path(), {PictureOrder::Name}, [](const std::string&) {});
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(pictures[0].caption, GetParam().caption);
}

INSTANTIATE_TEST_SUITE_P(
    IndexTool, Captions,
    ::testing::Values(
        CaptionCase{"None", {}, "IMG 0001"},
        CaptionCase{"ExifFirst", {"Exif text", "Title", "Description", "Caption", ""}, "Exif text"},
        CaptionCase{"BlankExifCountsForNothing",
                    {"    ", "港口, 日出", "Description", "", ""},
                    "港口, 日出"},
        CaptionCase{"XmpDescription", {"", "", "Description", "Caption", ""}, "Description"},
        CaptionCase{"IptcLast", {"", "", "", "Caption", ""}, "Caption"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FolderPictures, GoByTimeTakenElseFileTimeOrByName) {
  ScratchFolder scratch;
  SetModified(WritePicture(scratch, "a.jpg", {.takenAt = "2020:05:01 10:00:00"}), 0);
  SetModified(WritePicture(scratch, "b.jpg", {}), 1546300800);  // 2019-01-01
  SetModified(WritePicture(scratch, "c.jpg", {.takenAt = "2018:05:01 10:00:00"}), 0);
  scratch.Write("d.txt", "not a picture");
  const auto names = [&](PictureOrder order) {
    std::vector<std::string> found;
    for (const FolderPicture& picture : FolderPictures(scratch.Path(), {order}, [](auto&) {}))
      found.push_back(picture.name);
    return found;
  };
  EXPECT_EQ(names(PictureOrder::TimeTaken), (std::vector<std::string>{"c.jpg", "b.jpg", "a.jpg"}));
  EXPECT_EQ(names(PictureOrder::Name), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
}

TEST(FolderPictures, ListEveryFormatTheShowDecodesInAnyLetterCase) {
  ScratchFolder scratch;
  const std::vector<std::string> pictures{"a.HEIC", "b.heif", "c.Avif", "d.jxl", "e.DNG", "f.cr2",
                                          "g.CR3",  "h.nef",  "i.ARW",  "j.svg", "k.svgz"};
  for (const std::string& name : pictures) scratch.Write(name, "bytes");
  scratch.Write("l.heic.txt", "bytes");
  std::vector<std::string> found;
  const FolderScan scan{.order = PictureOrder::Name, .keepUnreadable = true};
  for (const FolderPicture& picture : FolderPictures(scratch.Path(), scan, [](auto&) {})) {
    found.push_back(picture.name);
  }
  EXPECT_EQ(found, pictures);
}

struct EncoderCase {
  const char* name;
  const char* command;
};

void PrintTo(const EncoderCase& c, std::ostream* out) {
  *out << c.name;
}

class TimeTakenInside : public ::testing::TestWithParam<EncoderCase> {};

// The encoders carry the Exif of the JPEG that they encode: the HEIF picture was taken
// first, though its file is the newest.
TEST_P(TimeTakenInside, OrdersAndCaptions) {
  ScratchFolder scratch;
  const std::string jpeg =
      WritePicture(scratch, "source/picture.jpg",
                   {.exifDescription = "Harbour", .takenAt = "2018:05:01 10:00:00"});
  const std::string encoded = scratch.Path() + "/b." + GetParam().name;
  const std::string command =
      std::string(GetParam().command) + " '" + jpeg + "' -o '" + encoded + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  SetModified(encoded, 1609459200);  // 2021-01-01
  SetModified(WritePicture(scratch, "a.jpg", {.takenAt = "2020:05:01 10:00:00"}), 0);
  const std::vector<FolderPicture> pictures =
      FolderPictures(scratch.Path(), {PictureOrder::TimeTaken}, [](auto&) {});
  ASSERT_EQ(pictures.size(), 2u);
  EXPECT_EQ(pictures[0].name, "b." + std::string(GetParam().name));
  EXPECT_EQ(pictures[0].caption, "Harbour");
}

INSTANTIATE_TEST_SUITE_P(Heif, TimeTakenInside,
                         ::testing::Values(EncoderCase{"heic", "heif-enc -q 50"},
                                           EncoderCase{"avif", "avifenc -s 10"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MakeIndex, RefusesWhatTheFileCannotHoldAndNamesTheFile) {
  ScratchFolder scratch;
  testing::ScopedEnvironment environment;
  environment.UnmapAllDrives();
  const std::string simplified = scratch.Write("简体/图.jpg", kTinyJpeg);
  IndexOptions options;
  options.folders = {scratch.Path() + "/简体"};
  options.big5 = true;
  const auto ignore = [](const std::string&) {};
  try {
    MakeIndex(options, ignore);
    ADD_FAILURE() << "a character that Big5 lacks was written";
  } catch (const IndexToolError& error) {
    EXPECT_NE(std::string(error.what()).find(scratch.Path() + "/简体"), std::string::npos)
        << error.what();
  }

  options.big5 = false;
  options.settings.drivePrefix = scratch.Path() + "/elsewhere";
  EXPECT_THROW(MakeIndex(options, ignore), IndexToolError);
}

TEST(MakeIndex, WritesACaptionWithQuotesAndACommaWithTypographicQuotes) {
  ScratchFolder scratch;
  testing::ScopedEnvironment environment;
  environment.UnmapAllDrives();
  WritePicture(scratch, "show/rose.jpg", {.exifDescription = "\"Rose\", she said"});
  IndexOptions options;
  options.folders = {scratch.Path() + "/show"};
  std::vector<std::string> warnings;
  const std::string index =
      MakeIndex(options, [&](const std::string& warning) { warnings.push_back(warning); });
  EXPECT_NE(index.find("rose.jpg,\"\u201CRose\u201D, she said\"\r\n"), std::string::npos) << index;
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("rose.jpg"), std::string::npos);
}

}  // namespace
}  // namespace vistrama::index_tool
