#include "platform/host_paths.h"

#include <gtest/gtest.h>

#include <string>

#include "doubles/scratch_folder.h"

namespace vistrama {
namespace {

using testing::ScopedEnvironment;
using testing::ScratchFolder;

class HostPathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    environment_.UnmapAllDrives();
    folder_.Write("Photos/rose.jpg", "");
    folder_.Write("Photos/\xC3\x84rger.jpg", "");  // Ärger.jpg
  }

  void MapDriveC() { environment_.Set("VISTRAMA_DRIVE_C", folder_.Path()); }

  ScratchFolder folder_;
  ScopedEnvironment environment_;
};

TEST_F(HostPathsTest, DriveLetterStandsForItsMappedFolder) {
  MapDriveC();
  const std::string rose = folder_.Path() + "/Photos/rose.jpg";
  EXPECT_EQ(ToHostPath("C:\\Photos\\rose.jpg"), rose);
  EXPECT_EQ(ToHostPath("c:\\Photos\\rose.jpg"), rose);
  EXPECT_EQ(ToHostPath("C:\\\\Photos\\\\rose.jpg"), rose);
  EXPECT_EQ(ToHostPath("C:\\"), folder_.Path() + "/");
}

TEST_F(HostPathsTest, UnmappedDriveIsTheRootFolder) {
  EXPECT_EQ(ToHostPath("C:\\"), "/");
  EXPECT_EQ(ToHostPath("D:\\"), "/");
  EXPECT_EQ(ToHostPath("C:" + folder_.Path() + "\\Photos\\rose.jpg"),
            folder_.Path() + "/Photos/rose.jpg");
}

TEST_F(HostPathsTest, HostFolderPrefixTakesAWindowsTail) {
  EXPECT_EQ(ToHostPath(folder_.Path() + "\\Photos\\rose.jpg"), folder_.Path() + "/Photos/rose.jpg");
  EXPECT_EQ(ToHostPath(folder_.Path() + "/\\Photos"), folder_.Path() + "/Photos");
}

TEST_F(HostPathsTest, MatchesNamesWithoutRegardToLetterCase) {
  MapDriveC();
  const struct {
    const char* windowsPath;
    const char* hostTail;
  } cases[] = {
      {"C:\\Photos\\Rose.JPG", "/Photos/rose.jpg"},
      {"C:\\PHOTOS\\ROSE.jpg", "/Photos/rose.jpg"},
      {"C:\\photos\\\xC3\xA4RGER.JPG", "/Photos/\xC3\x84rger.jpg"},   // ärger.jpg
      {"C:\\photos\\Missing\\Rose.JPG", "/Photos/Missing/Rose.JPG"},  // kept from the miss on
      {"C:\\Photos\\", "/Photos/"},
      {"C:\\photos\\", "/Photos/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToHostPath(c.windowsPath), folder_.Path() + c.hostTail) << c.windowsPath;
  }
}

TEST_F(HostPathsTest, ExactNameWinsElseTheFirstInSortedOrder) {
  MapDriveC();
  folder_.MakeFolder("Case/ab");
  folder_.MakeFolder("Case/AB");
  EXPECT_EQ(ToHostPath("C:\\Case\\ab"), folder_.Path() + "/Case/ab");
  EXPECT_EQ(ToHostPath("C:\\Case\\Ab"), folder_.Path() + "/Case/AB");
}

TEST_F(HostPathsTest, WindowsViewPutsTheRootOnDriveC) {
  const struct {
    const char* hostPath;
    const char* view;
  } cases[] = {
      {"/", "C:\\"},
      {"/home/ann/trip.vtm", "C:\\home\\ann\\trip.vtm"},
      {"//opt//vistrama", "C:\\opt\\vistrama"},
      {"trip.vtm", "trip.vtm"},
      {"shows/trip.vtm", "shows/trip.vtm"},
      {"D:\\Shows\\trip.vtm", "D:\\Shows\\trip.vtm"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ToWindowsView(c.hostPath), c.view) << c.hostPath;
}

TEST_F(HostPathsTest, WindowsViewLeadsBackToTheSamePath) {
  MapDriveC();
  const std::string rose = folder_.Path() + "/Photos/rose.jpg";
  EXPECT_EQ(ToWindowsView(rose), "C:\\Photos\\rose.jpg");
  EXPECT_EQ(ToWindowsView(folder_.Path()), "C:\\");
  // A path outside the folder of drive C goes on the first drive left on the root folder.
  EXPECT_EQ(ToWindowsView("/opt/vistrama"), "D:\\opt\\vistrama");
  for (const std::string& path : {rose, folder_.Path() + "/Photos", std::string("/tmp")}) {
    EXPECT_EQ(ToHostPath(ToWindowsView(path)), path) << path;
  }
}

}  // namespace
}  // namespace vistrama
