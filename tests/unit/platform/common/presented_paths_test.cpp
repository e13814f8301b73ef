#include "platform/common/presented_paths.h"

#include <gtest/gtest.h>

#include <string>

#include "doubles/scratch_folder.h"

namespace vistrama {
namespace {

using testing::ScopedEnvironment;

TEST(PresentedPaths, FindsWhereATextLeadsFromWhatWasPresented) {
  ScopedEnvironment environment;
  environment.UnmapAllDrives();
  PresentedPaths presented;
  EXPECT_EQ(presented.Present("/opt/a\\b"), "C:\\opt\\a\\b");
  EXPECT_EQ(presented.Present("/opt/a\\b/shows"), "C:\\opt\\a\\b\\shows");
  EXPECT_EQ(presented.Present("/home/ann/What now?.vtm"), "C:\\home\\ann\\What now?.vtm");
  const struct {
    const char* text;
    const char* hostPath;  // nullptr: the text leads from nothing presented
    const char* rest;
  } cases[] = {
      {"C:\\home\\ann\\What now?.vtm", "/home/ann/What now?.vtm", ""},
      {"C:\\opt\\a\\b", "/opt/a\\b", ""},
      {"C:\\opt\\a\\b\\Index.vtm", "/opt/a\\b", "Index.vtm"},
      {"C:\\opt\\a\\b\\sub\\x.vtm", "/opt/a\\b", "sub\\x.vtm"},
      {"C:\\opt\\a\\b\\shows\\x.vtm", "/opt/a\\b/shows", "x.vtm"},
      {"C:\\opt\\a\\b\\\"x.vtm\"", "/opt/a\\b", "\"x.vtm\""},
      {"C:\\opt\\a\\bc\\x.vtm", nullptr, nullptr},
      {"C:\\opt\\a\\b\\", nullptr, nullptr},
      {"c:\\opt\\a\\b\\Index.vtm", nullptr, nullptr},
      {"", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    const auto place = presented.Find(c.text);
    if (c.hostPath == nullptr) {
      EXPECT_FALSE(place.has_value()) << c.text;
      continue;
    }
    ASSERT_TRUE(place.has_value()) << c.text;
    EXPECT_EQ(place->hostPath, c.hostPath) << c.text;
    EXPECT_EQ(place->rest, c.rest) << c.text;
  }
}

TEST(PresentedPaths, UnderTheRootFolderEveryNameOnItsDriveLeadsFromIt) {
  ScopedEnvironment environment;
  environment.UnmapAllDrives();
  PresentedPaths presented;
  EXPECT_EQ(presented.Present("/"), "C:\\");
  const auto place = presented.Find("C:\\Index.vtm");
  ASSERT_TRUE(place.has_value());
  EXPECT_EQ(place->hostPath, "/");
  EXPECT_EQ(place->rest, "Index.vtm");
}

}  // namespace
}  // namespace vistrama
