// The loader on real files read by the real field reader: code pages and hostile files.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "doubles/scratch_folder.h"
#include "doubles/show_fixture.h"
#include "platform/common/file_text_files.h"
#include "platform/host_paths.h"
#include "platform/posix/process_posix.h"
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

// "玫瑰" (roses) in Big5, in UTF-8 behind a BOM, and in UTF-16 of both byte orders
// behind their marks, as Windows Notepad saves "Unicode" and "Unicode big endian".
TEST_F(RealIndexTest, ReadsBig5Utf8AndUtf16WithAMark) {
  const auto utf16 = [](std::string_view ascii, char16_t first, char16_t second, bool big) {
    std::u16string text(ascii.begin(), ascii.end());
    text += {first, second, u'\r', u'\n'};
    std::string bytes = big ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : text) {
      const std::string pair{static_cast<char>(unit >> 8), static_cast<char>(unit & 0xFF)};
      bytes += big ? pair : std::string{pair[1], pair[0]};
    }
    return bytes;
  };
  const std::string records = "True,5,True,2,\r\n\\P,\r\nrose.jpg,";
  for (const std::string& file :
       {records + "\xAA\xB4\xBA\xC0\r\n", "\xEF\xBB\xBF" + records + "玫瑰\r\n",
        utf16(records, u'\u73AB', u'\u7470', false), utf16(records, u'\u73AB', u'\u7470', true)}) {
    show.State = ShowState{};
    ASSERT_TRUE(Load(file)) << fixture.dialogs.boxes.at(0).text;
    EXPECT_EQ(state.AutoShow, kTrue);
    EXPECT_EQ(state.PictureNames(1), "rose.jpg");
    EXPECT_EQ(state.PictureTips(1), "玫瑰");
  }
}

struct BrokenFileCase {
  const char* name;
  std::string bytes;
  const char* number;
};

// Test names say which case failed, without a dump of the case's bytes.
void PrintTo(const BrokenFileCase& c, std::ostream* out) {
  *out << c.name;
}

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
                      BrokenFileCase{"InvalidUtf8AndBig5", "\xFF\x80,5,True,2,\r\n", "13"},
                      BrokenFileCase{"Utf16WithoutTheHeader", "\xFF\xFET\0r\0u\0e\0", "62"}),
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

// Index files that are no regular file: each must end in the report at once, without
// waiting on a writer or reading without end.
struct NotAFileCase {
  const char* name;
  std::string (*make)(const ScratchFolder& folder);
};

void PrintTo(const NotAFileCase& c, std::ostream* out) {
  *out << c.name;
}

class NotAFileTest : public RealIndexTest, public ::testing::WithParamInterface<NotAFileCase> {};

TEST_P(NotAFileTest, EndsInTheReportAsAPathFileAccessError) {
  fixture.process.argument = ToWindowsView(GetParam().make(folder));
  EXPECT_THROW(LoadIndexFile(show), ProgramEnded);
  EXPECT_EQ(ReportedNumber(), "75");
  EXPECT_EQ(fixture.dialogs.boxes.at(0).text.rfind("IndexFileName=" + state.IndexFileName, 0), 0u);
}

// Binding a socket leaves a socket file at `path`, which stays when the socket closes.
std::string MakeSocketFile(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
  close(fd);
  return path;
}

INSTANTIATE_TEST_SUITE_P(
    Files, NotAFileTest,
    ::testing::Values(
        NotAFileCase{"DevZero", [](const ScratchFolder&) { return std::string("/dev/zero"); }},
        NotAFileCase{"Fifo",
                     [](const ScratchFolder& folder) {
                       const std::string path = folder.Path() + "/pipe.vtm";
                       mkfifo(path.c_str(), 0600);
                       return path;
                     }},
        NotAFileCase{"Socket",
                     [](const ScratchFolder& folder) {
                       return MakeSocketFile(folder.Path() + "/socket.vtm");
                     }},
        NotAFileCase{"Folder",
                     [](const ScratchFolder& folder) { return folder.MakeFolder("folder.vtm"); }}),
    [](const auto& info) { return info.param.name; });

// The real process hands the command line to the loader: the file that opens is the one
// the user named, whatever its name holds.
TEST_F(RealIndexTest, ACommandLinePathOpensTheFileTheUserNamed) {
  folder.Write("trip/x.vtm", "True,5,True,2,\r\n\\Decoy,\r\n");
  for (const std::string name :
       {"trip\\x.vtm", "Paris: day 1.vtm", "What now?.vtm", "say \"hi\".vtm", "a|b.vtm"}) {
    const std::string hostPath = folder.Write(name, "True,5,True,2,\r\n\\Named,\r\n");
    std::vector<std::string> arguments{"vistrama", hostPath};
    std::vector<char*> argv{arguments[0].data(), arguments[1].data()};
    PosixProcess process(2, argv.data());
    FileTextFiles files(process.Presented());
    Show named{ShowState{}, Platform{process, fixture.dialogs, files, fixture.pictures,
                                     fixture.screen, fixture.api}};
    LoadIndexFile(named);
    ASSERT_EQ(named.State.DirCount, 1) << name;
    EXPECT_EQ(named.State.DirPaths(1), "C:\\Named") << name;
    EXPECT_EQ(named.State.IndexFileName, ToWindowsView(hostPath)) << name;
  }
}

// Without an argument the show is Index.vtm in the program's folder, whatever that
// folder's name holds.
TEST_F(RealIndexTest, TheDefaultIndexFileOpensInTheProgramsOwnFolder) {
  ScopedEnvironment environment;
  environment.UnmapAllDrives();
  const std::string programFolder = folder.MakeFolder("Shows: 2024\\what?");
  environment.Set("VISTRAMA_PROGRAM_FOLDER", programFolder);
  folder.Write("Shows: 2024\\what?/Index.vtm", "True,5,True,2,\r\n\\Named,\r\n");
  char name[] = "vistrama";
  char* argv[] = {name};
  PosixProcess process(1, argv);
  FileTextFiles files(process.Presented());
  Show named{ShowState{}, Platform{process, fixture.dialogs, files, fixture.pictures,
                                   fixture.screen, fixture.api}};
  LoadIndexFile(named);
  EXPECT_EQ(named.State.IndexFileName, ToWindowsView(programFolder) + "\\Index.vtm");
  ASSERT_EQ(named.State.DirCount, 1);
  EXPECT_EQ(named.State.DirPaths(1), "C:\\Named");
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
