// The loader on real files read by the real field reader: code pages and hostile files.
#include <gtest/gtest.h>

#include <string>

#include "doubles/scratch_folder.h"
#include "doubles/show_fixture.h"
#include "platform/file_text_files.h"
#include "platform/host_paths.h"
#include "show/index_loading.h"
#include "show/picture_path.h"

namespace vistrama::testing {
namespace {

struct RealIndexTest : ::testing::Test {
  ScratchFolder folder;
  FileTextFiles realFiles;
  ShowFixture fixture;
  Show show{ShowState{}, Platform{fixture.process, fixture.dialogs, realFiles, fixture.pictures,
                                  fixture.screen, fixture.api}};
  ShowState& state = show.State;

  // Loads `bytes` as the index file; true when it loaded, false when it was refused.
  bool Load(const std::string& bytes) {
    fixture.process.argument = ToWindowsView(folder.Write("show.vtm", bytes));
    try {
      LoadIndexFile(show);
      return true;
    } catch (const ProgramEnded&) {
      return false;
    }
  }

  std::string ReportedNumber() const {
    const std::string& text = fixture.dialogs.boxes.at(0).text;
    const auto start = text.find("Error Number:") + 13;
    return text.substr(start, text.find("\r\n", start) - start);
  }
};

TEST_F(RealIndexTest, ReadsBig5AndUtf8WithBom) {
  // "玫瑰" (roses) in Big5, then in UTF-8 behind a BOM.
  ASSERT_TRUE(Load("True,5,True,2,\r\n\\P,\r\nrose.jpg,\xAA\xB4\xBA\xC0\r\n"));
  EXPECT_EQ(state.PictureTips(1), "玫瑰");
  show.State = ShowState{};
  ASSERT_TRUE(Load("\xEF\xBB\xBFTrue,5,True,2,\r\n\\P,\r\nrose.jpg,玫瑰\r\n"));
  EXPECT_EQ(state.AutoShow, kTrue);
  EXPECT_EQ(state.PictureTips(1), "玫瑰");
}

struct BrokenFileCase {
  const char* name;
  std::string bytes;
  const char* number;
};

class BrokenFileTest : public RealIndexTest,
                       public ::testing::WithParamInterface<BrokenFileCase> {};

TEST_P(BrokenFileTest, EndsInTheReport) {
  EXPECT_FALSE(Load(GetParam().bytes));
  EXPECT_EQ(ReportedNumber(), GetParam().number);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenFileTest,
    ::testing::Values(BrokenFileCase{"Empty", "", "62"},
                      BrokenFileCase{"BinaryJunkCutByCtrlZ",
                                     std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "62"},
                      BrokenFileCase{"MissingHeaderField", "True,5,True\r\n", "62"},
                      BrokenFileCase{"CutRecord", "True,5,True,2,\r\n\\A,\r\nrose.jpg", "62"},
                      BrokenFileCase{"IntervalOutOfRange", "True,9999999,True,2,\r\n", "6"},
                      BrokenFileCase{"InvalidUtf8AndBig5", "\xFF\xFE\x80,5,True,2,\r\n", "13"}),
    [](const auto& info) { return info.param.name; });

TEST_F(RealIndexTest, AHundredMegabyteLineIsOneField) {
  EXPECT_FALSE(Load(std::string(100'000'000, 'x')));
  EXPECT_EQ(ReportedNumber(), "62");
}

TEST_F(RealIndexTest, OpenFailuresHaveTheirOwnNumbers) {
  fixture.process.argument = ToWindowsView(folder.Path() + "/missing.vtm");
  EXPECT_THROW(LoadIndexFile(show), ProgramEnded);
  fixture.process.argument = ToWindowsView(folder.MakeFolder("a folder.vtm"));
  EXPECT_THROW(LoadIndexFile(show), ProgramEnded);
  ASSERT_EQ(fixture.dialogs.boxes.size(), 2u);
  EXPECT_NE(fixture.dialogs.boxes[0].text.find("Error Number:53\r\n"), std::string::npos);
  EXPECT_NE(fixture.dialogs.boxes[1].text.find("Error Number:75\r\n"), std::string::npos);
}

TEST_F(RealIndexTest, AMillionEmptyDirectoriesLoadWithoutPictures) {
  std::string bytes = "True,1,False,0,\r\n";
  for (int i = 0; i < 1'000'000; ++i) bytes += "\\Folder " + std::to_string(i) + ",\r\n";
  ASSERT_TRUE(Load(bytes));
  EXPECT_EQ(state.DirCount, 1'000'000);
  EXPECT_EQ(state.PictureCount, 0);
  EXPECT_THROW(PicturePath(show, 1), ProgramEnded);
}

TEST_F(RealIndexTest, OddNamesAreKeptAsTheyStand) {
  const std::string longName(100'000, 'n');
  const std::string withNul("a\0b.jpg", 7);
  const std::string captionWithNul("\"nul \0 inside\"", 14);
  ASSERT_TRUE(Load("True,1,False,0,\r\n\\\\\\\\,\r\n" + longName + ",long\r\n" + withNul + "," +
                   captionWithNul + "\r\n"));
  EXPECT_EQ(state.DirPaths(1), "C:\\\\\\\\");
  EXPECT_EQ(PicturePath(show, 1), "C:\\\\\\\\" + longName);
  EXPECT_EQ(PicturePath(show, 2), "C:\\\\\\\\" + withNul);
  EXPECT_EQ(state.PictureTips(2), std::string("nul \0 inside", 12));
}

}  // namespace
}  // namespace vistrama::testing
