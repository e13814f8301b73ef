#include "platform/common/file_text_files.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include <string>
#include <vector>

#include "doubles/failure_matchers.h"
#include "doubles/scratch_folder.h"

namespace vistrama {
namespace {

using testing::FailureNumberOf;
using testing::NumberOf;
using testing::ScopedEnvironment;
using testing::ScratchFolder;

const std::string kHeader = "True,5,True,2,\r\n\\Photos\\Garden,Summer\r\n";

std::vector<std::string> ReadFields(const std::string& windowsPath) {
  FileTextFiles files;
  const auto input = files.OpenForInput(windowsPath);
  std::vector<std::string> fields;
  while (!input->AtEndOfFile()) fields.push_back(input->ReadField());
  return fields;
}

class FileTextFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    environment_.UnmapAllDrives();
    environment_.Set("VISTRAMA_DRIVE_C", folder_.Path());
  }

  ScratchFolder folder_;
  ScopedEnvironment environment_;
};

TEST_F(FileTextFilesTest, ReadsABig5Caption) {
  // rose.jpg with the caption 玫瑰 ("roses"), written on a Traditional Chinese system.
  folder_.Write("Shows/trip.vtm", kHeader + "rose.jpg,\xAA\xB4\xBA\xC0\r\n");
  EXPECT_EQ(ReadFields("C:\\Shows\\trip.vtm"),
            (std::vector<std::string>{"True", "5", "True", "2", "", "\\Photos\\Garden", "Summer",
                                      "rose.jpg", "\xE7\x8E\xAB\xE7\x91\xB0"}));
}

TEST_F(FileTextFilesTest, ReadsAUtf8CaptionAfterABom) {
  folder_.Write("Shows/trip.vtm", "\xEF\xBB\xBF" + kHeader + "rose.jpg,\xE7\x8E\xAB\xE7\x91\xB0");
  const std::vector<std::string> fields = ReadFields("C:\\Shows\\trip.vtm");
  ASSERT_EQ(fields.size(), 9u);
  EXPECT_EQ(fields.front(), "True");
  EXPECT_EQ(fields.back(), "\xE7\x8E\xAB\xE7\x91\xB0");
}

TEST_F(FileTextFilesTest, FindsTheFileWhateverTheLetterCase) {
  folder_.Write("Shows/Trip.VTM", "a,b");
  EXPECT_EQ(ReadFields("C:\\SHOWS\\trip.vtm"), (std::vector<std::string>{"a", "b"}));
}

TEST_F(FileTextFilesTest, ReportsWhyAFileWillNotOpen) {
  folder_.Write("Shows/trip.vtm", "a,b");
  const struct {
    std::string path;
    FailureNumber failure;
  } cases[] = {
      {"C:\\Shows\\missing.vtm", FailureNumber::FileNotFound},
      {"C:\\Missing\\trip.vtm", FailureNumber::PathNotFound},
      {"C:\\Shows\\trip.vtm\\x.vtm", FailureNumber::PathNotFound},
      {"C:\\Shows", FailureNumber::PathFileAccessError},
      {"C:\\Shows\\\"trip.vtm\"", FailureNumber::BadFileNameOrNumber},
      {"C:\\Shows\\a<b.vtm", FailureNumber::BadFileNameOrNumber},
      {"C:\\Shows\\a|b.vtm", FailureNumber::BadFileNameOrNumber},
      {"C:\\Shows\\trip?.vtm", FailureNumber::BadFileNameOrNumber},
      {"C:\\Shows\\a:b.vtm", FailureNumber::BadFileNameOrNumber},
      {"1:\\Shows\\trip.vtm", FailureNumber::BadFileNameOrNumber},
      {"C:\\Shows\\a\tb.vtm", FailureNumber::BadFileNameOrNumber},
      {"C:\\Shows\\" + std::string(300, 'x') + ".vtm", FailureNumber::BadFileNameOrNumber},
      {"", FailureNumber::BadFileNameOrNumber},
  };
  FileTextFiles files;
  for (const auto& c : cases) {
    EXPECT_EQ(FailureNumberOf([&] { files.OpenForInput(c.path); }), NumberOf(c.failure)) << c.path;
  }
}

// Opens `windowsPath` as the unprivileged user "nobody" in a child process and returns the
// failure number (0 for none), or -1 when the child could not become that user.
int FailureNumberAsNobody(const std::string& windowsPath) {
  const pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(255);
    FileTextFiles files;
    _exit(FailureNumberOf([&] { files.OpenForInput(windowsPath); }));
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 255) return -1;
  return WEXITSTATUS(status);
}

TEST_F(FileTextFilesTest, UnreadableFileIsPermissionDenied) {
  const std::string file = folder_.Write("Shows/locked.vtm", "a,b");
  chmod(file.c_str(), 0);
  chmod(folder_.Path().c_str(), 0755);
  chmod((folder_.Path() + "/Shows").c_str(), 0755);
  const std::string windowsPath = "C:\\Shows\\locked.vtm";
  // The superuser reads any file, so it asks as an ordinary user instead.
  const int number = geteuid() == 0
                         ? FailureNumberAsNobody(windowsPath)
                         : FailureNumberOf([&] { FileTextFiles().OpenForInput(windowsPath); });
  if (number < 0) GTEST_SKIP() << "cannot drop to an unprivileged user";
  EXPECT_EQ(number, NumberOf(FailureNumber::PermissionDenied));
}

// Binding a socket leaves a socket file at `path`, which stays when the socket closes.
bool MakeSocketFile(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  close(fd);
  return bound;
}

TEST_F(FileTextFilesTest, OnlyARegularFileOpens) {
  // Neither a pipe that no one writes nor a device without end may hold the program up.
  ASSERT_EQ(mkfifo((folder_.Path() + "/pipe.vtm").c_str(), 0600), 0);
  ASSERT_TRUE(MakeSocketFile(folder_.Path() + "/socket.vtm"));
  folder_.MakeFolder("folder.vtm");
  for (const char* path :
       {"/dev/zero", "/dev/null", "C:\\pipe.vtm", "C:\\socket.vtm", "C:\\folder.vtm"}) {
    EXPECT_EQ(FailureNumberOf([&] { FileTextFiles().OpenForInput(path); }),
              NumberOf(FailureNumber::PathFileAccessError))
        << path;
  }
}

TEST_F(FileTextFilesTest, APresentedPathOpensTheFileItCameFrom) {
  // Names that Linux allows and a Windows-form path reads differently or refuses; the
  // backslash case has a decoy at the path that the view would otherwise lead to.
  folder_.Write("trip/x.vtm", "decoy,");
  const std::string names[] = {"Paris: day 1.vtm", "What now?.vtm", "say \"hi\".vtm", "a|b.vtm",
                               "trip\\x.vtm",      "tab\there.vtm", "<*>.vtm"};
  for (const std::string& name : names) {
    const std::string hostPath = folder_.Write(name, "named," + name);
    PresentedPaths presented;
    const std::string view = presented.Present(hostPath);
    EXPECT_EQ(FileTextFiles(presented).OpenForInput(view)->ReadField(), "named") << name;
  }
}

TEST_F(FileTextFilesTest, APresentedPathThatIsMissingIsReportedAsGiven) {
  folder_.Write("trip/x.vtm", "decoy,");
  PresentedPaths presented;
  const struct {
    std::string hostPath;
    FailureNumber failure;
  } cases[] = {
      {folder_.Path() + "/trip\\x.vtm", FailureNumber::FileNotFound},
      {folder_.Path() + "/TRIP/x.vtm", FailureNumber::PathNotFound},
      {folder_.Path() + "/What now?.vtm", FailureNumber::FileNotFound},
  };
  for (const auto& c : cases) {
    const std::string view = presented.Present(c.hostPath);
    EXPECT_EQ(FailureNumberOf([&] { FileTextFiles(presented).OpenForInput(view); }),
              NumberOf(c.failure))
        << c.hostPath;
  }
}

TEST_F(FileTextFilesTest, APathUnderAPresentedFolderStartsFromThatFolder) {
  // A program folder whose name the Windows view reads differently, with a decoy where
  // the view would otherwise lead.
  const std::string programFolder = folder_.MakeFolder("a\\b: c");
  folder_.Write("a\\b: c/Index.vtm", "named,");
  folder_.Write("a\\b: c/Shows/Trip.vtm", "named,");
  folder_.Write("a/b: c/Index.vtm", "decoy,");
  PresentedPaths presented;
  const std::string view = presented.Present(programFolder);
  for (const char* rest : {"\\Index.vtm", "\\index.VTM", "\\shows\\trip.vtm"}) {
    EXPECT_EQ(FileTextFiles(presented).OpenForInput(view + rest)->ReadField(), "named") << rest;
  }
  for (const char* rest : {"\\\"Index.vtm\"", "\\a:Index.vtm", "\\what?.vtm"}) {
    EXPECT_EQ(FailureNumberOf([&] { FileTextFiles(presented).OpenForInput(view + rest); }),
              NumberOf(FailureNumber::BadFileNameOrNumber))
        << rest;
  }
}

TEST_F(FileTextFilesTest, OnlyTheExactPresentedTextOpensAsGiven) {
  const std::string hostPath = folder_.Write("What now?.vtm", "a,b");
  PresentedPaths presented;
  const std::string view = presented.Present(hostPath);
  EXPECT_EQ(FailureNumberOf([&] { FileTextFiles(presented).OpenForInput("\"" + view + "\""); }),
            NumberOf(FailureNumber::BadFileNameOrNumber));
  EXPECT_EQ(FailureNumberOf([&] { FileTextFiles().OpenForInput(view); }),
            NumberOf(FailureNumber::BadFileNameOrNumber));
}

TEST(FileTextFiles, ReadErrorIsAPathFileAccessError) {
  // Reading this process's own memory from address 0, which is never mapped, fails with
  // an input/output error.
  EXPECT_EQ(FailureNumberOf([] { FileTextFiles().OpenForInput("/proc/self/mem"); }),
            NumberOf(FailureNumber::PathFileAccessError));
}

}  // namespace
}  // namespace vistrama
