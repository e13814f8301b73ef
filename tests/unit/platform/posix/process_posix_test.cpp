#include "platform/posix/process_posix.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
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
      {{"vistrama", "-x.vtm"}, "-x.vtm"},
      {{"vistrama", "/home/ann/my", "trip.vtm"}, "C:\\home\\ann\\my trip.vtm"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProcessWith(c.argv).CommandLineArgument(), c.argument) << c.argument;
  }
}

TEST_F(PosixProcessTest, AnAbsoluteArgumentIsRememberedWithItsView) {
  for (const std::string path :
       {"/home/ann/trip\\x.vtm", "/home/ann/Paris: day 1.vtm", "/home/ann/say \"hi\".vtm"}) {
    PosixProcess process = ProcessWith({"vistrama", path});
    EXPECT_EQ(process.Arguments(), std::vector<std::string>{path});
    const std::string view = process.CommandLineArgument();
    EXPECT_EQ(view, ToWindowsView(path));
    const auto place = process.Presented().Find(view);
    ASSERT_TRUE(place.has_value()) << path;
    EXPECT_EQ(place->hostPath, path);
    EXPECT_EQ(place->rest, "");
  }
  EXPECT_FALSE(ProcessWith({"vistrama", "trip.vtm"}).Presented().Find("trip.vtm").has_value());
}

TEST_F(PosixProcessTest, TheProgramFolderIsRememberedWithItsView) {
  environment_.Set("VISTRAMA_PROGRAM_FOLDER", "/opt/a\\b: c/");
  PosixProcess process = ProcessWith({"vistrama"});
  const std::string folder = process.ProgramFolder();
  EXPECT_EQ(folder, "C:\\opt\\a\\b: c");
  const auto place = process.Presented().Find(folder + "\\Index.vtm");
  ASSERT_TRUE(place.has_value());
  EXPECT_EQ(place->hostPath, "/opt/a\\b: c");
  EXPECT_EQ(place->rest, "Index.vtm");
}

TEST_F(PosixProcessTest, AnInstalledProgramWithoutArgumentShowsTheSampleShowBesideIt) {
  environment_.Set("VISTRAMA_PROGRAM_FOLDER", folder_.Path() + "/bin");
  EXPECT_EQ(ProcessWith({"vistrama"}).CommandLineArgument(), "") << "no sample show installed";
  const std::string sample = folder_.Write("share/vistrama/Index.vtm", "True,4,True,1,\r\n");
  EXPECT_EQ(ProcessWith({"vistrama"}).CommandLineArgument(), ToWindowsView(sample));
  EXPECT_EQ(ProcessWith({"vistrama", "trip.vtm"}).CommandLineArgument(), "trip.vtm");
  folder_.Write("bin/Index.vtm", "True,4,True,1,\r\n");
  EXPECT_EQ(ProcessWith({"vistrama"}).CommandLineArgument(), "") << "its own Index.vtm comes first";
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
  std::fflush(nullptr);  // so that the child writes no output of the parent's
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

struct ChildOutcome {
  int status;  // the exit status, or -1 when the child did not exit
  std::string errorOutput;
};

// Asks AnotherCopyRunning in a child process, which may end the program: the exit status
// is 10 for another copy running, 11 for none, or the program's own.
ChildOutcome AnotherCopyRunningInChild() {
  int errors[2];
  if (pipe(errors) != 0) return {-1, "no pipe"};
  std::fflush(nullptr);  // so that the child writes no output of the parent's
  const pid_t child = fork();
  if (child == 0) {
    dup2(errors[1], STDERR_FILENO);
    _exit(ProcessWith({"vistrama"}).AnotherCopyRunning() ? 10 : 11);
  }
  close(errors[1]);
  std::string output;
  char buffer[256];
  for (ssize_t count; (count = read(errors[0], buffer, sizeof buffer)) > 0;) {
    output.append(buffer, static_cast<std::size_t>(count));
  }
  close(errors[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

void ExpectRefusedInOneLine(const ChildOutcome& outcome, const std::string& name) {
  EXPECT_EQ(outcome.status, static_cast<int>(ExitStatus::LockUnavailable)) << name;
  EXPECT_TRUE(outcome.errorOutput.starts_with("vistrama: cannot take the single-instance lock: "))
      << name << ": " << outcome.errorOutput;
  EXPECT_EQ(std::count(outcome.errorOutput.begin(), outcome.errorOutput.end(), '\n'), 1)
      << name << ": " << outcome.errorOutput;
}

class LockFolderTest : public PosixProcessTest {
 protected:
  void SetUp() override {
    PosixProcessTest::SetUp();
    environment_.Unset("VISTRAMA_LOCK_FILE");
    environment_.Unset("XDG_RUNTIME_DIR");
    environment_.Set("TMPDIR", folder_.Path());
  }

  const std::string lockFolder_ = folder_.Path() + "/vistrama-" + std::to_string(geteuid());
};

TEST_F(LockFolderTest, WithoutARuntimeFolderTheLockIsInAPrivateFolder) {
  EXPECT_EQ(AnotherCopyRunningInChild().status, 11);
  struct stat status {};
  ASSERT_EQ(lstat(lockFolder_.c_str(), &status), 0);
  EXPECT_TRUE(S_ISDIR(status.st_mode));
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  ASSERT_EQ(lstat((lockFolder_ + "/vistrama.lock").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_EQ(AnotherCopyRunningInChild().status, 11);
}

TEST_F(LockFolderTest, ALockThatIsNotSafeIsRefusedInOneLine) {
  const std::string elsewhere = folder_.MakeFolder("elsewhere");
  chmod(elsewhere.c_str(), 0700);
  const struct {
    const char* name;
    std::function<void()> make;
  } cases[] = {
      {"folder is a link", [&] { symlink(elsewhere.c_str(), lockFolder_.c_str()); }},
      {"folder open to others",
       [&] {
         mkdir(lockFolder_.c_str(), 0700);
         chmod(lockFolder_.c_str(), 0777);
       }},
      {"folder is a file",
       [&] { folder_.Write(lockFolder_.substr(folder_.Path().size() + 1), ""); }},
      {"lock file is a link",
       [&] {
         mkdir(lockFolder_.c_str(), 0700);
         symlink((elsewhere + "/planted").c_str(), (lockFolder_ + "/vistrama.lock").c_str());
       }},
      {"lock file is a pipe",
       [&] {
         mkdir(lockFolder_.c_str(), 0700);
         mkfifo((lockFolder_ + "/vistrama.lock").c_str(), 0600);
       }},
      {"runtime folder open to others",
       [&] {
         chmod(elsewhere.c_str(), 0755);
         environment_.Set("XDG_RUNTIME_DIR", elsewhere);
       }},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(lockFolder_);
    c.make();
    ExpectRefusedInOneLine(AnotherCopyRunningInChild(), c.name);
    environment_.Unset("XDG_RUNTIME_DIR");
  }
  EXPECT_FALSE(std::filesystem::exists(elsewhere + "/planted"));
}

TEST_F(LockFolderTest, ALockOfAnotherUserIsRefusedInOneLine) {
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser can give a file to another user";
  constexpr uid_t kNobody = 65534;
  ASSERT_EQ(mkdir(lockFolder_.c_str(), 0700), 0);
  ASSERT_EQ(chown(lockFolder_.c_str(), kNobody, kNobody), 0);
  ExpectRefusedInOneLine(AnotherCopyRunningInChild(), "folder of another user");

  ASSERT_EQ(chown(lockFolder_.c_str(), 0, 0), 0);
  const std::string lockFile =
      folder_.Write(lockFolder_.substr(folder_.Path().size() + 1) + "/vistrama.lock", "");
  ASSERT_EQ(chown(lockFile.c_str(), kNobody, kNobody), 0);
  ExpectRefusedInOneLine(AnotherCopyRunningInChild(), "lock file of another user");
}

TEST_F(PosixProcessTest, EndProgramExitsAtOnceWithBufferedOutputWritten) {
  int output[2];
  ASSERT_EQ(pipe(output), 0);
  std::fflush(nullptr);  // so that the child writes no output of the parent's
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
