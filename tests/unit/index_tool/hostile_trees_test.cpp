// vistrama-index against hostile folders and command lines: it writes a show that the
// program reads back as meant, or writes nothing and says why, naming the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "doubles/scratch_folder.h"
#include "index_tool/index_command.h"
#include "loaded_show.h"
#include "tagged_pictures.h"

namespace vistrama::index_tool {
namespace {

using testing::ScratchFolder;

constexpr const char* kOldIndex = "True,4,True,1,\r\n\\old,\r\nold.jpg,the show before\r\n";

// A file of the tree: a JPEG with `caption` as its EXIF description, or `bytes` as they
// stand.
struct TreeFile {
  std::string path;
  std::string caption{};
  std::optional<std::string> bytes{};
};

struct HostileCase {
  const char* name;
  std::vector<TreeFile> files;
  std::vector<std::string> arguments;  // "{}" stands for the scratch folder
  int status;
  std::string message;  // on standard error, "{}" for the scratch folder
  int pictures = 0;     // in the index written
  std::string firstCaption{};
  std::vector<std::string> listed{};  // when given, the files the index names, in order
};

void PrintTo(const HostileCase& c, std::ostream* out) {
  *out << c.name;
}

std::string Expanded(std::string text, const std::string& folder) {
  for (auto at = text.find("{}"); at != std::string::npos; at = text.find("{}", at)) {
    text.replace(at, 2, folder);
    at += folder.size();
  }
  return text;
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

std::string Repeated(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

std::vector<TreeFile> TwelvePictures(const std::string& firstCaption) {
  std::vector<TreeFile> files{{"p/01.jpg", firstCaption}};
  for (int i = 2; i <= 12; ++i) files.push_back({"p/" + std::to_string(i + 10) + ".jpg", "x"});
  return files;
}

class HostileTrees : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileTrees, WriteAShowThatReadsBackOrNothing) {
  const HostileCase& c = GetParam();
  ScratchFolder scratch;
  for (const TreeFile& file : c.files) {
    if (file.bytes) {
      scratch.Write(file.path, *file.bytes);
    } else {
      WritePicture(scratch, file.path, {.exifDescription = file.caption});
    }
  }
  const std::string output = scratch.Write("show.vtm", kOldIndex);
  std::vector<std::string> arguments{"--by-name", "--prefix", scratch.Path(), "-o", output};
  for (const std::string& argument : c.arguments) {
    arguments.push_back(Expanded(argument, scratch.Path()));
  }
  std::ostringstream out, err;
  EXPECT_EQ(RunIndexCommand(arguments, out, err), c.status) << err.str();
  EXPECT_NE(err.str().find(Expanded(c.message, scratch.Path())), std::string::npos) << err.str();

  const std::vector<std::string> left = [&] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Path())) {
      if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    }
    return names;
  }();
  EXPECT_EQ(left, std::vector<std::string>{"show.vtm"}) << "a temporary file was left behind";
  if (c.status != 0) {
    EXPECT_EQ(ReadFile(output), kOldIndex);
    return;
  }
  const std::vector<LoadedPicture> loaded = LoadShow(output);
  EXPECT_EQ(static_cast<int>(loaded.size()), c.pictures) << ReadFile(output);
  if (!c.firstCaption.empty() && !loaded.empty()) {
    EXPECT_EQ(loaded[0].caption, c.firstCaption);
  }
  if (!c.listed.empty()) {
    std::vector<std::string> paths;
    for (const LoadedPicture& picture : loaded) paths.push_back(picture.hostPath);
    std::vector<std::string> expected;
    for (const std::string& file : c.listed) expected.push_back(scratch.Path() + "/" + file);
    EXPECT_EQ(paths, expected);
  }
}

const std::string kPicture = kTinyJpeg;
const std::string k400Digits(400, '9');

INSTANTIATE_TEST_SUITE_P(
    IndexTool, HostileTrees,
    ::testing::Values(
        HostileCase{"Latin1NameBesideChinese",
                    {{"p/\xE9t\xE9.jpg", {}, kPicture}, {"p/中文.jpg", {}, kPicture}},
                    {"{}/p"},
                    1,
                    "{}/p/\\xE9t\\xE9.jpg: the name is not valid UTF-8"},
        HostileCase{"CtrlZInAFileName",
                    {{"p/a\x1A.jpg", {}, kPicture}},
                    {"{}/p"},
                    1,
                    "{}/p/a\\x1A.jpg: the name holds the control character \\x1A"},
        HostileCase{"EscapeInAFileNameIsNotSentToTheTerminal",
                    {{"p/\x1B]0;owned\x07.jpg", {}, kPicture}},
                    {"{}/p"},
                    1,
                    "{}/p/\\x1B]0;owned\\x07.jpg: the name holds the control character \\x1B"},
        HostileCase{"BackslashInAFileName",
                    {{"p/back\\slash.jpg", {}, kPicture}},
                    {"{}/p"},
                    1,
                    "{}/p/back\\slash.jpg: the name holds a backslash"},
        HostileCase{"BackslashInAFolderName",
                    {{"bs\\dir/a.jpg", {}, kPicture}},
                    {"{}/bs\\dir"},
                    1,
                    "the folder bs\\dir: the name holds a backslash"},
        HostileCase{"QuoteAtTheStartOfAFileNameIsLeftOut",
                    {{"p/\"start.png", {}, kPicture}, {"p/good.jpg", {}, kPicture}},
                    {"{}/p"},
                    0,
                    "{}/p/\"start.png: left out, the name holds a double quote and also",
                    1,
                    {},
                    {"p/good.jpg"}},
        HostileCase{"QuoteAndCommaInAFileNameAreLeftOut",
                    {{"p/both,\"x\".png", {}, kPicture}, {"p/good.jpg", {}, kPicture}},
                    {"{}/p"},
                    0,
                    "{}/p/both,\"x\".png: left out, the name holds a double quote and also",
                    1,
                    {},
                    {"p/good.jpg"}},
        HostileCase{"QuoteAndLeadingBlankInAFileNameAreLeftOut",
                    {{"p/ \"lead.png", {}, kPicture}, {"p/good.jpg", {}, kPicture}},
                    {"{}/p"},
                    0,
                    "{}/p/ \"lead.png: left out, the name holds a double quote and also",
                    1,
                    {},
                    {"p/good.jpg"}},
        HostileCase{"BlanksAtTheEndsOfANameOrItsStemAreWritten",
                    {{"p/ lead.png", {}, kPicture},
                     {"p/trail .png", {}, kPicture},
                     {"p/good.jpg", {}, kPicture}},
                    {"{}/p"},
                    0,
                    "",
                    3,
                    {},
                    {"p/ lead.png", "p/good.jpg", "p/trail .png"}},
        HostileCase{"QuoteAndCommaInAFolderNameStopTheRun",
                    {{"both,\"q\"/a.jpg", {}, kPicture}},
                    {"{}/both,\"q\""},
                    1,
                    "{}/both,\"q\": the folder path holds a double quote and also"},
        HostileCase{"CtrlZInACaptionIsDropped",
                    TwelvePictures("Harbour\x1A at dawn"),
                    {"{}/p"},
                    0,
                    "{}/p/01.jpg: control characters",
                    12,
                    "Harbour at dawn"},
        HostileCase{"LineEndsInACaptionAreBlanks",
                    {{"p/a.jpg", "Harbour\r\nat dawn"}},
                    {"{}/p"},
                    0,
                    "{}/p/a.jpg: control characters",
                    1,
                    "Harbour at dawn"},
        HostileCase{"ALongCaptionIsCut",
                    {{"p/a.jpg", Repeated("港", 6000)}},
                    {"{}/p"},
                    0,
                    "{}/p/a.jpg: the caption is cut to its first 4000 characters",
                    1,
                    Repeated("港", 4000) + "\u2026"},
        HostileCase{"EmptyAndTextFilesAreLeftOut",
                    {{"p/a.jpg", "A"}, {"p/empty.jpg", {}, ""}, {"p/text.png", {}, "hello"}},
                    {"{}/p"},
                    0,
                    "{}/p/empty.jpg: left out, the file is empty (--keep-unreadable keeps it)",
                    1,
                    "A"},
        HostileCase{"KeepUnreadableListsThem",
                    {{"p/a.jpg", "A"}, {"p/empty.jpg", {}, ""}, {"p/text.png", {}, "hello"}},
                    {"--keep-unreadable", "{}/p"},
                    0,
                    "",
                    3,
                    "A"},
        HostileCase{"HugeInterval",
                    {{"p/a.jpg"}},
                    {"--interval", k400Digits, "{}/p"},
                    2,
                    "--interval needs a number of seconds"},
        HostileCase{"AHundredThousandDigitsOfAFractionReadBack",
                    {{"p/a.jpg"}},
                    {"--interval", "1." + std::string(100000, '9'), "{}/p"},
                    0,
                    "",
                    1},
        HostileCase{"HugeLoopCount",
                    {{"p/a.jpg"}},
                    {"--loop", k400Digits, "{}/p"},
                    2,
                    "--loop needs a whole number"},
        HostileCase{"Big5LacksACharacterOfAName",
                    {{"p/简.jpg", {}, kPicture}},
                    {"--big5", "{}/p"},
                    1,
                    "{}/p/简.jpg: \u201C简\u201D cannot be written in Big5"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vistrama::index_tool
