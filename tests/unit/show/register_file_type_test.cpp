#include "show/register_file_type.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "doubles/fake_dialogs.h"
#include "doubles/fake_files.h"
#include "doubles/fake_process.h"
#include "doubles/fake_window.h"
#include "doubles/recording_api.h"
#include "show/show.h"
#include "system/mdl_api.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <utility>

#include "doubles/isolated_home.h"
#include "doubles/ram_disk.h"
#include "platform/host_paths.h"
#include "system/freedesktop/desktop_entry.h"
#include "system/freedesktop/shell_mirror.h"
#include "system/posix/fault_point.h"
#include "system/posix/registry_store.h"
#include "system/posix/system_api_posix.h"
#include "unit/system/command_output.h"
#endif

namespace vistrama {
namespace {

using mdlAPI::HKEY_CLASSES_ROOT;
using mdlAPI::REG_BINARY;
using mdlAPI::REG_SZ;
using testing::ApiCall;

class RegisterFileTypeTest : public ::testing::Test {
 protected:
  void Register(const std::string& folder) {
    process_.programFolder = folder;
    Show show{{}, {process_, dialogs_, files_, pictures_, screen_, api}};
    RegisterFileType(show);
  }

  testing::RecordingApi api;

 private:
  testing::FakeProcess process_;
  testing::FakeDialogs dialogs_;
  testing::FakeTextFiles files_;
  testing::FakePictureLoader pictures_;
  testing::FakeScreen screen_;
};

ApiCall Open(const std::string& subKey) {
  return testing::OpenCall(HKEY_CLASSES_ROOT, subKey);
}

ApiCall Drive(const std::string& root) {
  return testing::DriveCall(root);
}

ApiCall Create(const std::string& subKey) {
  return testing::CreateCall(HKEY_CLASSES_ROOT, subKey);
}

ApiCall Set(mdlAPI::HKEY key, const std::string& name, std::int32_t type, const std::string& data) {
  return testing::SetCall(key, name, 0, type, data, static_cast<std::int32_t>(data.size()));
}

// "Vistrama索引檔" in the Traditional Chinese code page, with its NUL: 15 bytes.
const std::string kDescription("Vistrama\xAF\xC1\xA4\xDE\xC0\xC9", 15);

struct FolderCase {
  std::string folder;
  std::string root;
  std::string command;
  std::int32_t commandBytes;
  std::string icon;
  std::int32_t iconBytes;
};

void PrintTo(const FolderCase& c, std::ostream* os) {
  *os << "folder " << c.folder;
}

class RegisterFromFolder : public RegisterFileTypeTest,
                           public ::testing::WithParamInterface<FolderCase> {};

TEST_P(RegisterFromFolder, WritesEveryValueInOrderWithItsByteCount) {
  const FolderCase& c = GetParam();
  Register(c.folder);

  const std::vector<ApiCall> expected = {
      Open(".vtm"),
      Drive(c.root),
      Create(".vtm"),
      Set(1, "", REG_SZ, std::string("VistramaIndexFile", 18)),
      Create("VistramaIndexFile"),
      Set(2, "", REG_SZ, kDescription),
      Set(2, "EditFlags", REG_BINARY, std::string(4, '\0')),
      Create("VistramaIndexFile\\shell\\open\\command"),
      Set(3, "", REG_SZ, c.command + '\0'),
      Create("VistramaIndexFile\\DefaultIcon"),
      Set(4, "", REG_SZ, c.icon + '\0'),
  };
  EXPECT_EQ(api.calls, expected);
  EXPECT_EQ(api.calls[3].byteCount, 18);
  EXPECT_EQ(api.calls[5].byteCount, 15);
  EXPECT_EQ(api.calls[6].byteCount, 4);
  EXPECT_EQ(api.calls[8].byteCount, c.commandBytes);
  EXPECT_EQ(api.calls[10].byteCount, c.iconBytes);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, RegisterFromFolder,
    ::testing::Values(FolderCase{"C:\\Shows", "C:\\", "\"C:\\Shows\\Vistrama.exe\" \"%1\"", 29,
                                 "C:\\Shows\\Vistrama.exe,0", 24},
                      FolderCase{"D:\\", "D:\\", "\"D:\\Vistrama.exe\" \"%1\"", 23,
                                 "D:\\Vistrama.exe,0", 18},
                      // The drive root is the first three characters, not bytes.
                      FolderCase{"C:\\幻燈", "C:\\",
                                 "\"C:\\\xA4\xDB\xBF"
                                 "O\\Vistrama.exe\" \"%1\"",
                                 28,
                                 "C:\\\xA4\xDB\xBF"
                                 "O\\Vistrama.exe,0",
                                 23}));

// A registry of Unicode text takes the folder's name whole, whatever the ANSI code page
// holds, with the byte counts of that text.
TEST_F(RegisterFileTypeTest, ARegistryOfUnicodeTakesTheProgramsOwnText) {
  api.takesUtf8 = true;
  Register("C:\\写真 ツアー");
  const std::string command = "\"C:\\写真 ツアー\\Vistrama.exe\" \"%1\"";
  ASSERT_EQ(api.calls.size(), 11u);
  EXPECT_EQ(api.calls[5], Set(2, "", REG_SZ, std::string("Vistrama索引檔") + '\0'));
  EXPECT_EQ(api.calls[8], Set(3, "", REG_SZ, command + '\0'));
  EXPECT_EQ(api.calls[8].byteCount, static_cast<std::int32_t>(command.size() + 1));
}

TEST_F(RegisterFileTypeTest, NothingIsWrittenWhenTheExtensionIsRegistered) {
  api.openResult = mdlAPI::ERROR_SUCCESS;
  Register("C:\\Shows");
  EXPECT_EQ(api.calls, std::vector<ApiCall>{Open(".vtm")});
}

class RegisterFromDrive : public RegisterFileTypeTest,
                          public ::testing::WithParamInterface<std::int32_t> {};

TEST_P(RegisterFromDrive, NothingIsWrittenFromADriveThatIsNotFixed) {
  api.driveType = GetParam();
  Register("C:\\Shows");
  EXPECT_EQ(api.calls, (std::vector<ApiCall>{Open(".vtm"), Drive("C:\\")}));
}

INSTANTIATE_TEST_SUITE_P(EveryOtherDriveType, RegisterFromDrive,
                         ::testing::Values(mdlAPI::DRIVE_UNKNOWN, mdlAPI::DRIVE_NO_ROOT_DIR,
                                           mdlAPI::DRIVE_REMOVABLE, mdlAPI::DRIVE_REMOTE,
                                           mdlAPI::DRIVE_CDROM, mdlAPI::DRIVE_RAMDISK));

TEST_F(RegisterFileTypeTest, ANetworkFolderAsksForTheDriveOfItsFirstThreeCharacters) {
  api.driveType = mdlAPI::DRIVE_NO_ROOT_DIR;
  Register("\\\\server\\shows");
  EXPECT_EQ(api.calls, (std::vector<ApiCall>{Open(".vtm"), Drive("\\\\s")}));
}

TEST_F(RegisterFileTypeTest, FailedWritesDoNotStopTheRemainingSteps) {
  api.setResult = mdlAPI::ERROR_ACCESS_DENIED;
  Register("C:\\Shows");
  EXPECT_EQ(api.calls.size(), 11u);
}

TEST_F(RegisterFileTypeTest, AKeyThatCannotBeCreatedGetsNoValues) {
  api.createResult = mdlAPI::ERROR_ACCESS_DENIED;
  Register("C:\\Shows");
  const std::vector<ApiCall> expected = {
      Open(".vtm"),
      Drive("C:\\"),
      Create(".vtm"),
      Create("VistramaIndexFile"),
      Create("VistramaIndexFile\\shell\\open\\command"),
      Create("VistramaIndexFile\\DefaultIcon"),
  };
  EXPECT_EQ(api.calls, expected);
}

#ifndef _WIN32

// Registration on the POSIX registry store, from a program in a scratch folder.
class RegisterFileTypeOnPosix : public ::testing::Test {
 protected:
  RegisterFileTypeOnPosix() : programFolder_(scratch_.Path() + "/Shows") {
    testing::WriteFile(programFolder_ + "/vistrama", "#!/bin/sh\n");
    std::filesystem::permissions(programFolder_ + "/vistrama", std::filesystem::perms::owner_all);
  }

  void Start(const std::string& hostFolder) {
    PosixApi api({scratch_.RegistryFile(),
                  {scratch_.DataHome(), scratch_.ConfigHome()},
                  hostFolder,
                  hostFolder + "/vistrama"});
    process_.programFolder = ToWindowsView(hostFolder);
    Show show{{}, {process_, dialogs_, files_, pictures_, screen_, api}};
    RegisterFileType(show);
  }

  RegistryStore Stored() const {
    return RegistryStore::FromText(testing::ReadFile(scratch_.RegistryFile()));
  }

  testing::IsolatedHome scratch_;
  std::string programFolder_;

 private:
  testing::FakeProcess process_;
  testing::FakeDialogs dialogs_;
  testing::FakeTextFiles files_;
  testing::FakePictureLoader pictures_;
  testing::FakeScreen screen_;
};

TEST_F(RegisterFileTypeOnPosix, OneStartStoresEveryValueWithItsByteCount) {
  Start(programFolder_);
  const std::string program = ToWindowsView(programFolder_) + "\\Vistrama.exe";
  const std::string type = "HKEY_CLASSES_ROOT\\VistramaIndexFile";
  const std::vector<std::pair<std::string, StoredValue>> expected = {
      {"HKEY_CLASSES_ROOT\\.vtm", {"", REG_SZ, std::string("VistramaIndexFile", 18)}},
      {type, {"", REG_SZ, kDescription}},
      {type, {"EditFlags", REG_BINARY, std::string(4, '\0')}},
      {type + "\\shell\\open\\command", {"", REG_SZ, "\"" + program + "\" \"%1\"" + '\0'}},
      {type + "\\DefaultIcon", {"", REG_SZ, program + ",0" + '\0'}},
  };
  const RegistryStore stored = Stored();
  for (const auto& [key, value] : expected) {
    const StoredValue* found = stored.FindValue(key, value.name);
    ASSERT_NE(found, nullptr) << key;
    EXPECT_EQ(*found, value) << key;
  }
  EXPECT_TRUE(std::filesystem::exists(scratch_.DataHome() +
                                      "/applications/vistrama-vistramaindexfile.desktop"));
}

TEST_F(RegisterFileTypeOnPosix, ASecondStartWritesNothing) {
  Start(programFolder_);
  const auto before = testing::Snapshot(scratch_.Path());
  Start(programFolder_);
  EXPECT_EQ(testing::ChangesSince(before, scratch_.Path()), "");
}

TEST_F(RegisterFileTypeOnPosix, AProgramOnARamDiskWritesNothing) {
  const auto ramDisk = testing::WritableRamDisk();
  if (!ramDisk) GTEST_SKIP() << "no writable RAM disk (tmpfs) in the mount table";
  testing::IsolatedHome onRam(*ramDisk);
  const auto before = testing::Snapshot(scratch_.Path());
  Start(onRam.Path());
  EXPECT_EQ(testing::ChangesSince(before, scratch_.Path()), "");
  EXPECT_TRUE(std::filesystem::is_empty(onRam.Path()));
}

TEST_F(RegisterFileTypeOnPosix, ABrokenStoreIsReplacedByAWholeOne) {
  for (const std::string broken :
       {"", "vistrama-registry 1\nkey HKEY_CLASSES_ROOT\\.vtm\n", "\x1F\x8B garbage"}) {
    testing::WriteFile(scratch_.RegistryFile(), broken);
    Start(programFolder_);
    EXPECT_EQ(Stored().SubKeyNames("HKEY_CLASSES_ROOT"),
              (std::vector<std::string>{".vtm", "VistramaIndexFile"}));
    EXPECT_EQ(testing::ReadFile(scratch_.RegistryFile()), Stored().ToText());
  }
}

TEST_F(RegisterFileTypeOnPosix, AnUnreadableDefaultsListIsNotedOnce) {
  const std::string list = scratch_.ConfigHome() + "/mimeapps.list";
  std::filesystem::create_directories(scratch_.ConfigHome());
  // A link to itself cannot be opened, not even by root.
  std::filesystem::create_symlink("mimeapps.list", list);
  ::testing::internal::CaptureStderr();
  Start(programFolder_);
  const std::string notes = ::testing::internal::GetCapturedStderr();
  std::size_t count = 0;
  for (std::size_t at = notes.find("cannot be read"); at != std::string::npos;
       at = notes.find("cannot be read", at + 1)) {
    ++count;
  }
  EXPECT_EQ(count, 1u) << notes;
  EXPECT_TRUE(std::filesystem::is_symlink(list));
}

// The fault points a test passes before its hook kills the process; a negative count
// only counts them.
int pointsBeforeKill = -1;
int pointsPassed = 0;

void CountOrKill() {
  ++pointsPassed;
  if (pointsPassed == pointsBeforeKill) ::raise(SIGKILL);
}

std::vector<std::string> TemporariesBelow(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.path().filename().string().find(".tmp-") != std::string::npos) {
      found.push_back(entry.path().string());
    }
  }
  return found;
}

// A first start killed between any two of its writes: the next start leaves a complete
// store, a shell that opens index files with this program and no temporary file.
TEST_F(RegisterFileTypeOnPosix, AFirstStartKilledAnywhereIsCompletedByTheNext) {
  if (!testing::ProgramInstalled("xdg-mime") || !testing::ProgramInstalled("update-mime-database"))
    GTEST_SKIP() << "xdg-utils or shared-mime-info missing";
  const std::string program = programFolder_ + "/vistrama";
  const auto forget = [this] {
    std::filesystem::remove_all(scratch_.DataHome());
    std::filesystem::remove_all(scratch_.ConfigHome());
  };

  SetFaultHook(CountOrKill);
  Start(programFolder_);
  SetFaultHook(nullptr);
  const int points = pointsPassed;
  ASSERT_GE(points, 20);
  forget();

  constexpr int kKills = 20;
  int leftTemporaries = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    const int point = 1 + kill * (points - 1) / (kKills - 1);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      pointsPassed = 0;
      pointsBeforeKill = point;
      SetFaultHook(CountOrKill);
      Start(programFolder_);
      ::_exit(0);
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (::waitpid(child, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        FAIL() << "the start to be killed at point " << point << " did not end";
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the start ended before point " << point << " of " << points;
    if (!TemporariesBelow(scratch_.Path()).empty()) ++leftTemporaries;

    Start(programFolder_);
    EXPECT_TRUE(FileTypeIsComplete(Stored(), ".vtm")) << "killed at point " << point;
    EXPECT_EQ(
        testing::FirstLineOf({"xdg-mime", "query", "default", "application/x-vistramaindexfile"}),
        "vistrama-vistramaindexfile.desktop")
        << "killed at point " << point;
    const std::string entry =
        testing::ReadFile(scratch_.DataHome() + "/applications/vistrama-vistramaindexfile.desktop");
    EXPECT_EQ(DesktopExecProgram(entry), program) << "killed at point " << point;
    EXPECT_EQ(TemporariesBelow(scratch_.Path()), std::vector<std::string>())
        << "killed at point " << point;
    forget();
  }
  EXPECT_GT(leftTemporaries, 0) << "no kill fell between a temporary file and its rename";
}

#endif

}  // namespace
}  // namespace vistrama
