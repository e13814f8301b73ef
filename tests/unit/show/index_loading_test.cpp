#include "show/index_loading.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include "doubles/show_fixture.h"

namespace vistrama::testing {
namespace {

using ::testing::ElementsAre;

std::vector<std::int32_t> LastIndexes(const ShowState& state) {
  std::vector<std::int32_t> entries;
  for (std::int32_t d = 1; d <= state.DirLastIndex.Count(); ++d) {
    entries.push_back(state.DirLastIndex(d));
  }
  return entries;
}

struct LoaderTest : ::testing::Test {
  ShowFixture fixture;
  ShowState& state = fixture.show.State;

  // Loads `fields` as the file that the program opens by default.
  void Load(std::vector<std::string> fields) {
    fixture.files.files[fixture.process.programFolder + "\\Index.vtm"] = std::move(fields);
    LoadIndexFile(fixture.show);
  }

  // Loads and expects the error report; returns its text.
  std::string LoadRefused(std::vector<std::string> fields) {
    fixture.files.files[fixture.process.programFolder + "\\Index.vtm"] = std::move(fields);
    return Refused();
  }

  std::string Refused() {
    try {
      LoadIndexFile(fixture.show);
    } catch (const ProgramEnded& ended) {
      EXPECT_EQ(ended.status, ExitStatus::IndexFileRefused);
      EXPECT_EQ(fixture.dialogs.boxes.size(), 1u);
      EXPECT_EQ(fixture.dialogs.boxes.back().title, "Error Message");
      EXPECT_EQ(fixture.dialogs.boxes.back().style, kMsgBoxCritical);
      return fixture.dialogs.boxes.back().text;
    }
    ADD_FAILURE() << "the index file loaded";
    return {};
  }
};

TEST_F(LoaderTest, ReadsTheWorkedExample) {
  Load({"True", "5", "True", "2", "", "\\Photos\\Garden", "Summer", "rose.jpg", "Roses in June",
        "tulip.jpg", "Tulips by the wall", "\\Photos\\Sea", "", "harbour.jpg",
        "The harbour at dawn"});
  EXPECT_EQ(state.IndexFileName, "C:\\Show\\Index.vtm");
  EXPECT_EQ(state.AutoShow, kTrue);
  EXPECT_EQ(state.ShowInterval, 5000);
  EXPECT_EQ(state.LoopShow, kTrue);
  EXPECT_EQ(state.LoopLimit, 2);
  EXPECT_EQ(state.DrivePrefix, "C:");
  EXPECT_EQ(state.CurrentIndex, 1);
  EXPECT_EQ(state.LoopsDone, 0);
  EXPECT_EQ(state.DirCount, 2);
  EXPECT_EQ(state.PictureCount, 3);
  EXPECT_EQ(state.DirPaths(1), "C:\\Photos\\Garden");
  EXPECT_EQ(state.DirPaths(2), "C:\\Photos\\Sea");
  EXPECT_THAT(LastIndexes(state), ElementsAre(2, 3));
  EXPECT_EQ(state.PictureNames(3), "harbour.jpg");
  EXPECT_EQ(state.PictureTips(2), "Tulips by the wall");
}

struct CatalogueCase {
  const char* name;
  std::vector<std::string> records;
  std::int32_t dirCount;
  std::int32_t pictureCount;
  std::vector<std::int32_t> lastIndexes;
};

void PrintTo(const CatalogueCase& c, std::ostream* os) {
  *os << c.name;
}

class CatalogueTest : public LoaderTest, public ::testing::WithParamInterface<CatalogueCase> {};

TEST_P(CatalogueTest, NumbersDirectoriesAndPictures) {
  std::vector<std::string> fields{"False", "3", "False", "0", ""};
  fields.insert(fields.end(), GetParam().records.begin(), GetParam().records.end());
  Load(fields);
  EXPECT_EQ(state.DirCount, GetParam().dirCount);
  EXPECT_EQ(state.PictureCount, GetParam().pictureCount);
  EXPECT_EQ(LastIndexes(state), GetParam().lastIndexes);
}

INSTANTIATE_TEST_SUITE_P(
    Records, CatalogueTest,
    ::testing::Values(
        CatalogueCase{"EmptyDirectoriesBetween",
                      {"\\A", "", "a1", "", "a2", "", "\\B", "", "\\C", "", "c1", "", "\\D", ""},
                      4,
                      3,
                      {2, 0, 3, 3}},
        CatalogueCase{"PictureBeforeFirstDirectory", {"p", "", "\\A", "", "a1", ""}, 1, 2, {2}},
        CatalogueCase{"PicturesBeforeAnEmptyDirectory",
                      {"p", "", "\\A", "", "\\B", "", "b1", ""},
                      2,
                      2,
                      {0, 2}},
        CatalogueCase{
            "NoDirectoryHasPictures", {"p", "", "q", "", "\\A", "", "\\B", ""}, 2, 2, {0, 2}},
        CatalogueCase{"HeaderOnly", {}, 0, 0, {}},
        CatalogueCase{"PicturesWithoutDirectory", {"p", "x", "q", "y"}, 0, 2, {}},
        CatalogueCase{"EmptyPictureName", {"\\A", "", "", "no name"}, 1, 1, {1}}),
    [](const auto& info) { return info.param.name; });

TEST_F(LoaderTest, ConvertsTheHeader) {
  Load({"-1", "2.5", "false", "3.5", "D:", "\\Trip", "", "a.jpg", ""});
  EXPECT_EQ(state.AutoShow, kTrue);
  EXPECT_EQ(state.ShowInterval, 2500);
  EXPECT_EQ(state.LoopShow, kFalse);
  EXPECT_EQ(state.LoopLimit, 4);
  EXPECT_EQ(state.DirPaths(1), "D:\\Trip");
}

TEST_F(LoaderTest, AcceptsATinyIntervalAndANegativeLoopCount) {
  Load({"True", "0.0004", "True", "-3", ""});
  EXPECT_EQ(state.ShowInterval, 0);
  EXPECT_EQ(state.LoopLimit, -3);
}

TEST_F(LoaderTest, TakesAHostFolderAsDrivePrefix) {
  Load({"True", "1", "False", "0", "/home/ann", "\\Photos", "", "a.jpg", ""});
  EXPECT_EQ(state.DirPaths(1), "/home/ann\\Photos");
}

struct RefusedCase {
  const char* name;
  std::vector<std::string> fields;
  std::int32_t number;
  const char* description;
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
  *os << c.name;
}

class RefusedIndexTest : public LoaderTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedIndexTest, ReportsTheFailureAndEnds) {
  EXPECT_EQ(LoadRefused(GetParam().fields),
            std::string("IndexFileName=C:\\Show\\Index.vtm\r\n\r\nError Number:") +
                std::to_string(GetParam().number) + "\r\nError Message:" + GetParam().description);
}

INSTANTIATE_TEST_SUITE_P(
    BrokenFiles, RefusedIndexTest,
    ::testing::Values(
        RefusedCase{"EmptyFile", {}, 62, "Input past end of file"},
        RefusedCase{"FourHeaderFields", {"True", "5", "True", "2"}, 62, "Input past end of file"},
        RefusedCase{"EmptyAutoShow", {"", "5", "True", "2", ""}, 13, "Type mismatch"},
        RefusedCase{"WordInterval", {"True", "five", "True", "2", ""}, 13, "Type mismatch"},
        RefusedCase{"EmptyLoopShow", {"True", "5", "", "2", ""}, 13, "Type mismatch"},
        RefusedCase{"EmptyLoopCount", {"True", "5", "True", "", ""}, 13, "Type mismatch"},
        RefusedCase{"IntervalOverflows", {"True", "2147484", "True", "2", ""}, 6, "Overflow"},
        RefusedCase{"LoopCountOverflows", {"True", "5", "True", "2147483648", ""}, 6, "Overflow"},
        RefusedCase{"CutRecord",
                    {"True", "5", "True", "2", "", "\\A", "", "a.jpg"},
                    62,
                    "Input past end of file"}),
    [](const auto& info) { return info.param.name; });

TEST_F(LoaderTest, StopsAtTheFirstFieldThatFails) {
  // The first failing field ends the steps: the ones after it are never converted.
  LoadRefused({"True", "x", "False", "7", "D:"});
  EXPECT_EQ(state.AutoShow, kTrue);
  EXPECT_EQ(state.LoopLimit, 0);
  EXPECT_EQ(state.DrivePrefix, "C:");
}

struct LocateCase {
  const char* name;
  const char* folder;
  const char* argument;
  const char* opened;    // the path handed to the file system
  const char* reported;  // the first line of the report when it is missing
};

void PrintTo(const LocateCase& c, std::ostream* os) {
  *os << c.name;
}

class LocateTest : public LoaderTest, public ::testing::WithParamInterface<LocateCase> {};

TEST_P(LocateTest, FormsThePathFromArgumentAndFolder) {
  fixture.process.programFolder = GetParam().folder;
  fixture.process.argument = GetParam().argument;
  const std::string report = Refused();
  ASSERT_EQ(fixture.files.opened.size(), 1u);
  EXPECT_EQ(fixture.files.opened[0], GetParam().opened);
  EXPECT_EQ(report.substr(0, report.find("\r\n")),
            std::string("IndexFileName=") + GetParam().reported);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, LocateTest,
    ::testing::Values(
        LocateCase{"NoArgument", "C:\\Show", "", "C:\\Show\\Index.vtm", "C:\\Show\\Index.vtm"},
        LocateCase{"RootFolder", "E:\\", "", "E:\\Index.vtm", "E:\\Index.vtm"},
        LocateCase{"DrivePath", "C:\\Show", "D:\\Shows\\trip.vtm", "D:\\Shows\\trip.vtm",
                   "D:\\Shows\\trip.vtm"},
        LocateCase{"QuotedDrivePath", "C:\\Show", "\"D:\\Shows\\trip.vtm\"", "D:\\Shows\\trip.vtm",
                   "D:\\Shows\\trip.vtm"},
        LocateCase{"QuoteWithoutClosingQuote", "C:\\Show", "\"D:\\Shows\\trip.vtm",
                   "D:\\Shows\\trip.vt", "D:\\Shows\\trip.vt"},
        LocateCase{"SharePath", "C:\\Show", "\\\\nas\\photos\\台北.vtm",
                   "\\\\nas\\photos\\台北.vtm", "\\\\nas\\photos\\台北.vtm"},
        LocateCase{"QuotedSharePath", "C:\\Show", "\"\\\\nas\\photos\\台北.vtm\"",
                   "\\\\nas\\photos\\台北.vtm", "\\\\nas\\photos\\台北.vtm"},
        LocateCase{"OneLeadingBackslashIsRelative", "C:\\Show", "\\trip.vtm",
                   "C:\\Show\\\\trip.vtm", "C:\\Show\\\\trip.vtm"},
        LocateCase{"RelativePath", "C:\\Show", "shows\\trip.vtm", "C:\\Show\\shows\\trip.vtm",
                   "C:\\Show\\shows\\trip.vtm"},
        LocateCase{"RelativePathInRoot", "E:\\", "trip.vtm", "E:\\trip.vtm", "E:\\trip.vtm"},
        LocateCase{"QuotedRelativePath", "C:\\Show", "\"trip.vtm\"", "C:\\Show\\\"trip.vtm\"",
                   "C:\\Show\\\"trip.vtm\""}),
    [](const auto& info) { return info.param.name; });

TEST_F(LoaderTest, DrivePrefixDefaultsToTheProgramsDriveWhateverTheIndexDrive) {
  fixture.process.argument = "D:\\Shows\\trip.vtm";
  fixture.files.files["D:\\Shows\\trip.vtm"] = {"True", "5", "True", "2", "", "\\P", "", "a", ""};
  LoadIndexFile(fixture.show);
  EXPECT_EQ(state.DirPaths(1), "C:\\P");
}

}  // namespace
}  // namespace vistrama::testing
