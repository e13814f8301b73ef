#include "platform/posix/posix_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "doubles/scratch_folder.h"
#include "platform/host_paths.h"

namespace vistrama {
namespace {

using testing::ScopedEnvironment;
using testing::ScratchFolder;

PosixProcess ProcessWith(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  return PosixProcess(static_cast<int>(argv.size()), argv.data());
}

class PosixProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    environment_.UnmapAllDrives();
    environment_.Set("VISTRAMA_LOCK_FILE", folder_.Path() + "/vistrama.lock");
    environment_.Unset("VISTRAMA_PROGRAM_FOLDER");
  }

  ScratchFolder folder_;
  ScopedEnvironment environment_;
};

TEST_F(PosixProcessTest, CommandLineArgumentIsEverythingAfterTheProgramName) {
  const struct {
    std::vector<std::string> argv;
    const char* argument;
  } cases[] = {
      {{"vistrama"}, ""},
      {{"vistrama", "/home/ann/trip.vtm"}, "C:\\home\\ann\\trip.vtm"},
      {{"vistrama", "/home/ann/my trip.vtm"}, "C:\\home\\ann\\my trip.vtm"},
      {{"vistrama", "trip.vtm"}, "trip.vtm"},
      {{"vistrama", "shows\\trip.vtm"}, "shows\\trip.vtm"},
      {{"vistrama", "\"D:\\Shows\\trip.vtm\""}, "\"D:\\Shows\\trip.vtm\""},
      {{"vistrama", "a", "b"}, "a b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProcessWith(c.argv).CommandLineArgument(), c.argument) << c.argument;
  }
}

TEST_F(PosixProcessTest, ProgramFolderIsTheExecutablesFolderInTheWindowsView) {
  const std::string folder = ProcessWith({"vistrama"}).ProgramFolder();
  ASSERT_GE(folder.size(), 4u);
  EXPECT_EQ(folder.substr(0, 3), "C:\\");
  EXPECT_NE(folder.back(), '\\');
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(ToHostPath(folder), self.parent_path().string());
}

TEST_F(PosixProcessTest, ProgramFolderEndsInABackslashOnlyAtTheRoot) {
  const struct {
    const char* hostFolder;
    const char* folder;
  } cases[] = {
      {"/opt/vistrama", "C:\\opt\\vistrama"},
      {"/opt/vistrama/", "C:\\opt\\vistrama"},
      {"/", "C:\\"},
  };
  for (const auto& c : cases) {
    environment_.Set("VISTRAMA_PROGRAM_FOLDER", c.hostFolder);
    EXPECT_EQ(ProcessWith({"vistrama"}).ProgramFolder(), c.folder) << c.hostFolder;
  }
}

TEST_F(PosixProcessTest, OnlyOneCopyHoldsTheLockUntilItDies) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    PosixProcess other = ProcessWith({"vistrama"});
    const char running = other.AnotherCopyRunning() ? 'y' : 'n';
    if (write(ready[1], &running, 1) != 1) _exit(1);
    for (;;) pause();
  }
  char childSawAnother = '?';
  ASSERT_EQ(read(ready[0], &childSawAnother, 1), 1);
  EXPECT_EQ(childSawAnother, 'n');

  PosixProcess process = ProcessWith({"vistrama"});
  EXPECT_TRUE(process.AnotherCopyRunning());
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_FALSE(process.AnotherCopyRunning());
  EXPECT_FALSE(process.AnotherCopyRunning());
  EXPECT_TRUE(ProcessWith({"vistrama"}).AnotherCopyRunning());
  close(ready[0]);
  close(ready[1]);
}

TEST_F(PosixProcessTest, LockFileIsPrivateToTheUser) {
  environment_.Unset("VISTRAMA_LOCK_FILE");
  environment_.Set("XDG_RUNTIME_DIR", folder_.Path());
  PosixProcess process = ProcessWith({"vistrama"});
  EXPECT_FALSE(process.AnotherCopyRunning());
  struct stat status {};
  ASSERT_EQ(stat((folder_.Path() + "/vistrama.lock").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(PosixProcessTest, LockDoesNotFollowASymbolicLink) {
  const std::string target = folder_.Path() + "/planted";
  ASSERT_EQ(symlink(target.c_str(), (folder_.Path() + "/vistrama.lock").c_str()), 0);
  ProcessWith({"vistrama"}).AnotherCopyRunning();
  EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(PosixProcessTest, EndProgramExitsAtOnceWithBufferedOutputWritten) {
  int output[2];
  ASSERT_EQ(pipe(output), 0);
  const pid_t child = fork();
  if (child == 0) {
    dup2(output[1], STDOUT_FILENO);
    std::atexit([] { std::fputs(" and exit handlers", stdout); });
    std::fputs("buffered output", stdout);
    ProcessWith({"vistrama"}).EndProgram(ExitStatus::IndexFileRefused);
  }
  close(output[1]);
  int status = 0;
  waitpid(child, &status, 0);
  std::string written(64, '\0');
  written.resize(static_cast<std::size_t>(
      std::max<ssize_t>(0, read(output[0], written.data(), written.size()))));
  close(output[0]);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(ExitStatus::IndexFileRefused));
  EXPECT_EQ(written, "buffered output");
}

}  // namespace
}  // namespace vistrama
