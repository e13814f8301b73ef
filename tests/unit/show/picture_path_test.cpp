#include "show/picture_path.h"

#include <gtest/gtest.h>

#include "doubles/show_fixture.h"
#include "show/index_loading.h"

namespace vistrama::testing {
namespace {

struct PicturePathTest : ::testing::Test {
  ShowFixture fixture;

  void Load(std::vector<std::string> records, std::string prefix = "") {
    std::vector<std::string> fields{"True", "5", "True", "2", std::move(prefix)};
    fields.insert(fields.end(), records.begin(), records.end());
    fixture.files.files["C:\\Show\\Index.vtm"] = fields;
    LoadIndexFile(fixture.show);
  }

  bool Ends(std::int16_t n) {
    try {
      PicturePath(fixture.show, n);
    } catch (const ProgramEnded& ended) {
      return ended.status == ExitStatus::Normal;
    }
    return false;
  }
};

TEST_F(PicturePathTest, FindsEachPicturesDirectory) {
  Load({"\\A", "", "a1", "", "a2", "", "\\B", "", "\\C", "", "c1", "", "\\D", ""});
  EXPECT_EQ(PicturePath(fixture.show, 1), "C:\\A\\a1");
  EXPECT_EQ(PicturePath(fixture.show, 2), "C:\\A\\a2");
  EXPECT_EQ(PicturePath(fixture.show, 3), "C:\\C\\c1");
}

TEST_F(PicturePathTest, EndsTheProgramOutsideTheCatalogue) {
  Load({"\\A", "", "a1", "", "a2", ""});
  EXPECT_EQ(PicturePath(fixture.show, 2), "C:\\A\\a2");
  for (std::int16_t n : {0, -1, 3, -32768, 32767}) EXPECT_TRUE(Ends(n)) << n;
}

TEST_F(PicturePathTest, EmptyCatalogueEndsAtOnce) {
  Load({"\\A", ""});
  EXPECT_TRUE(Ends(1));
}

TEST_F(PicturePathTest, AddsNoSecondBackslash) {
  Load({"\\", "", "root.jpg", "", "\\Photos\\", "", "p.jpg", "", "sub\\q.jpg", ""});
  EXPECT_EQ(PicturePath(fixture.show, 1), "C:\\root.jpg");
  EXPECT_EQ(PicturePath(fixture.show, 2), "C:\\Photos\\p.jpg");
  EXPECT_EQ(PicturePath(fixture.show, 3), "C:\\Photos\\sub\\q.jpg");
}

TEST_F(PicturePathTest, EmptyNameGivesTheFolder) {
  Load({"\\A", "", "", ""});
  EXPECT_EQ(PicturePath(fixture.show, 1), "C:\\A\\");
}

TEST_F(PicturePathTest, PicturesWithoutDirectoryLieInTheDrivePrefixFolder) {
  Load({"a.jpg", "", "b.jpg", ""});
  EXPECT_EQ(PicturePath(fixture.show, 2), "C:\\b.jpg");
  Load({"a.jpg", ""}, "/home/ann/Pictures");
  EXPECT_EQ(PicturePath(fixture.show, 1), "/home/ann/Pictures\\a.jpg");
}

}  // namespace
}  // namespace vistrama::testing
