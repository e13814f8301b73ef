// An index file is replaced whole or not at all: on every failure the old file stays as
// it was, no temporary file is left, and the message gives the cause.
#include "index_tool/file_replacement.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "doubles/scratch_folder.h"
#include "index_tool/index_writer.h"

namespace vistrama::index_tool {
namespace {

using testing::ScratchFolder;

const std::string kOld = "True,4,True,1,\r\n\\old,\r\nold.jpg,the show before\r\n";
const std::string kNew(300, 'n');

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

// The message of ReplaceFile's failure, or empty when it succeeded.
std::string Failure(const std::string& path, std::string_view bytes, const FileCalls& calls) {
  try {
    ReplaceFile(path, bytes, calls);
    return {};
  } catch (const IndexToolError& error) {
    return error.what();
  }
}

// Writes up to 100 bytes a call and fails once 150 have gone: a disk that fills up
// half-way through the file.
std::size_t writtenSoFar = 0;
ssize_t FillsUp(int file, const void* bytes, size_t size) {
  if (writtenSoFar >= 150) {
    errno = ENOSPC;
    return -1;
  }
  const ssize_t written = ::write(file, bytes, std::min<size_t>(size, 100));
  if (written > 0) writtenSoFar += static_cast<std::size_t>(written);
  return written;
}
int FailsToSync(int) {
  errno = EIO;
  return -1;
}
int FailsToRename(const char*, const char*) {
  errno = EXDEV;
  return -1;
}

struct FaultCase {
  const char* name;
  FileCalls calls;
  std::string cause;
};

void PrintTo(const FaultCase& c, std::ostream* out) {
  *out << c.name;
}

class Faults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(Faults, KeepTheOldFileAndNameTheCause) {
  ScratchFolder scratch;
  const std::string path = scratch.Write("show.vtm", kOld);
  writtenSoFar = 0;
  EXPECT_EQ(Failure(path, kNew, GetParam().calls),
            path + ": cannot be written: " + GetParam().cause + "; the file is left as it was");
  EXPECT_EQ(ReadFile(path), kOld);
  EXPECT_EQ(Names(scratch.Path()), std::vector<std::string>{"show.vtm"});
}

INSTANTIATE_TEST_SUITE_P(
    IndexTool, Faults,
    ::testing::Values(FaultCase{"DiskFillsUp", {.write = &FillsUp}, std::strerror(ENOSPC)},
                      FaultCase{"SyncFails", {.fsync = &FailsToSync}, std::strerror(EIO)},
                      FaultCase{"RenameFails", {.rename = &FailsToRename}, std::strerror(EXDEV)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReplaceFile, KeepsTheModeAndFollowsALink) {
  ScratchFolder scratch;
  const std::string target = scratch.Write("shows/trip.vtm", kOld);
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  const std::string link = scratch.Path() + "/trip.vtm";
  std::filesystem::create_symlink("shows/trip.vtm", link);

  ReplaceFile(link, kNew);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadFile(target), kNew);
  struct stat status {};
  ASSERT_EQ(::stat(target.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);

  const std::string fresh = scratch.Path() + "/fresh.vtm";
  const mode_t mask = ::umask(022);
  ReplaceFile(fresh, kNew);
  ::umask(mask);
  ASSERT_EQ(::stat(fresh.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0644u);
  EXPECT_EQ(Names(scratch.Path() + "/shows"), std::vector<std::string>{"trip.vtm"});
}

TEST(ReplaceFile, WritesIntoAPipeAsItStands) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ReplaceFile("/proc/self/fd/" + std::to_string(ends[1]), "True,4,True,1,\r\n");
  ::close(ends[1]);
  std::string read(64, '\0');
  read.resize(static_cast<std::size_t>(std::max<ssize_t>(0, ::read(ends[0], read.data(), 64))));
  ::close(ends[0]);
  EXPECT_EQ(read, "True,4,True,1,\r\n");
}

// A tmpfs of 64 KiB mounted over a scratch folder for the test's lifetime.
class SmallDisk {
 public:
  SmallDisk() : folder_(scratch_.MakeFolder("disk")) {
    mounted_ = ::mount("vistrama-test", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                       "size=64k,mode=0700") == 0;
    if (!mounted_) error_ = std::strerror(errno);
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& Error() const { return error_; }
  const std::string& Folder() const { return folder_; }

 private:
  ScratchFolder scratch_;
  std::string folder_;
  bool mounted_ = false;
  std::string error_;
};

TEST(ReplaceFile, OnAFullDiskKeepsTheOldFile) {
  SmallDisk disk;
  if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here: " << disk.Error();
  const std::string path = disk.Folder() + "/show.vtm";
  ReplaceFile(path, kOld);
  EXPECT_EQ(
      Failure(path, std::string(1 << 20, 'n'), {}),
      path + ": cannot be written: " + std::strerror(ENOSPC) + "; the file is left as it was");
  EXPECT_EQ(ReadFile(path), kOld);
  EXPECT_EQ(Names(disk.Folder()), std::vector<std::string>{"show.vtm"});
}

}  // namespace
}  // namespace vistrama::index_tool
