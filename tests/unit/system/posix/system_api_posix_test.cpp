#include "system/posix/system_api_posix.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "artwork/program_icon.h"
#include "doubles/isolated_home.h"
#include "platform/host_paths.h"
#include "system/freedesktop/desktop_entry.h"
#include "system/mdl_api.h"
#include "system/posix/registry_store.h"
#include "unit/system/command_output.h"

namespace vistrama {
namespace {

using mdlAPI::HKEY;
using mdlAPI::HKEY_CLASSES_ROOT;

class PosixApiTest : public ::testing::Test {
 protected:
  PosixApiTest() {
    program_ = scratch_.Path() + "/Show Folder/vistrama";
    testing::WriteFile(program_, "#!/bin/sh\n");
    std::filesystem::permissions(program_, std::filesystem::perms::owner_all);
  }

  PosixApi NewApi(const std::string& programFolder = "") {
    return PosixApi({scratch_.RegistryFile(),
                     {scratch_.DataHome(), scratch_.ConfigHome()},
                     programFolder.empty() ? scratch_.Path() : programFolder,
                     program_});
  }

  void SetText(PosixApi& api, const std::string& key, const std::string& text) {
    HKEY handle = 0;
    ASSERT_EQ(api.RegCreateKeyA(HKEY_CLASSES_ROOT, key, handle), mdlAPI::ERROR_SUCCESS);
    const std::string data = text + '\0';
    ASSERT_EQ(api.RegSetValueExA(handle, "", 0, mdlAPI::REG_SZ, data.data(),
                                 static_cast<std::int32_t>(data.size())),
              mdlAPI::ERROR_SUCCESS);
  }

  // The Windows-form open command that registration writes for a program in "Show Folder".
  std::string OpenCommand() const {
    const std::string program = ToWindowsView(scratch_.Path() + "/Show Folder") + "\\Vistrama.exe";
    return "\"" + program + "\" \"%1\"";
  }

  // The file type as registration defines it, with `command` as its open command.
  void DefineFileType(PosixApi& api, const std::string& command) {
    SetText(api, ".vtm", "VistramaIndexFile");
    SetText(api, "VistramaIndexFile", "Vistrama\xAF\xC1\xA4\xDE\xC0\xC9");
    SetText(api, "VistramaIndexFile\\shell\\open\\command", command);
    SetText(api, "VistramaIndexFile\\DefaultIcon", "C:\\Shows\\Vistrama.exe,0");
  }
  void DefineFileType(PosixApi& api) { DefineFileType(api, OpenCommand()); }

  std::string DesktopEntryPath() const {
    return scratch_.DataHome() + "/applications/vistrama-vistramaindexfile.desktop";
  }

  // Whether the type's extension opens, which is how registration asks.
  bool ExtensionOpens(PosixApi& api) {
    HKEY handle = 0;
    return api.RegOpenKeyA(HKEY_CLASSES_ROOT, ".vtm", handle) == mdlAPI::ERROR_SUCCESS;
  }

  RegistryStore Stored() const {
    return RegistryStore::FromText(testing::ReadFile(scratch_.RegistryFile()));
  }

  testing::IsolatedHome scratch_;
  std::string program_;
};

TEST_F(PosixApiTest, KeysAndValuesLastBeyondTheProcess) {
  {
    PosixApi api = NewApi();
    HKEY handle = 0;
    ASSERT_EQ(api.RegCreateKeyA(HKEY_CLASSES_ROOT, "A\\B", handle), mdlAPI::ERROR_SUCCESS);
    const char bytes[] = {1, 0, 2};
    EXPECT_EQ(api.RegSetValueExA(handle, "Bytes", 0, mdlAPI::REG_BINARY, bytes, 3),
              mdlAPI::ERROR_SUCCESS);
  }
  PosixApi api = NewApi();
  HKEY handle = 0;
  EXPECT_EQ(api.RegOpenKeyA(HKEY_CLASSES_ROOT, "a\\b", handle), mdlAPI::ERROR_SUCCESS);
  EXPECT_EQ(api.RegOpenKeyA(HKEY_CLASSES_ROOT, "A\\C", handle), mdlAPI::ERROR_FILE_NOT_FOUND);
  const RegistryStore stored = Stored();
  const StoredValue* value = stored.FindValue("HKEY_CLASSES_ROOT\\A\\B", "Bytes");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(*value, (StoredValue{"Bytes", mdlAPI::REG_BINARY, std::string("\1\0\2", 3)}));
}

TEST_F(PosixApiTest, RefusesHandlesAndPathsItDoesNotKnow) {
  PosixApi api = NewApi();
  HKEY handle = 0;
  EXPECT_EQ(api.RegCreateKeyA(12345, "A", handle), mdlAPI::ERROR_INVALID_HANDLE);
  EXPECT_EQ(api.RegSetValueExA(12345, "", 0, mdlAPI::REG_SZ, "", 1), mdlAPI::ERROR_INVALID_HANDLE);
  EXPECT_EQ(api.RegCreateKeyA(HKEY_CLASSES_ROOT, "A\\\\B", handle), mdlAPI::ERROR_BAD_PATHNAME);
  EXPECT_FALSE(std::filesystem::exists(scratch_.RegistryFile()));
}

TEST_F(PosixApiTest, AStoreThatIsNotWholeCountsAsEmptyAndIsRewrittenWhole) {
  for (const std::string broken : {"", "vistrama-registry 1\nkey HKEY_CLASSES_ROOT\\.vtm\n",
                                   "\x7F"
                                   "ELF garbage"}) {
    testing::WriteFile(scratch_.RegistryFile(), broken);
    PosixApi api = NewApi();
    HKEY handle = 0;
    EXPECT_EQ(api.RegOpenKeyA(HKEY_CLASSES_ROOT, ".vtm", handle), mdlAPI::ERROR_FILE_NOT_FOUND);
    SetText(api, "Other", "x");
    EXPECT_EQ(Stored().SubKeyNames("HKEY_CLASSES_ROOT"), std::vector<std::string>{"Other"});
    EXPECT_EQ(testing::ReadFile(scratch_.RegistryFile()), Stored().ToText());
  }
}

TEST_F(PosixApiTest, AFileTypeWithAnOpenCommandReachesTheFreedesktopShell) {
  PosixApi api = NewApi();
  DefineFileType(api);

  const std::string desktop =
      testing::ReadFile(scratch_.DataHome() + "/applications/vistrama-vistramaindexfile.desktop");
  EXPECT_EQ(DesktopExecProgram(desktop), program_) << desktop;
  EXPECT_NE(desktop.find("\nExec=\"" + program_ + "\" %f\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("\nMimeType=application/x-vistramaindexfile;\n"), std::string::npos);
  EXPECT_NE(desktop.find("\nNoDisplay=true\n"), std::string::npos);
  const std::string package =
      testing::ReadFile(scratch_.DataHome() + "/mime/packages/vistrama-vistramaindexfile.xml");
  EXPECT_NE(package.find("<comment>Vistrama索引檔</comment>"), std::string::npos) << package;
  EXPECT_NE(package.find("<glob pattern=\"*.vtm\"/>"), std::string::npos);
  for (const int size : {16, 32, 48}) {
    const std::string side = std::to_string(size);
    EXPECT_EQ(testing::ReadFile(scratch_.DataHome() + "/icons/hicolor/" + side + "x" + side +
                                "/apps/vistrama.png"),
              ProgramIconPng(size));
  }

  if (!testing::ProgramInstalled("xdg-mime") || !testing::ProgramInstalled("mimetype") ||
      !testing::ProgramInstalled("update-mime-database")) {
    GTEST_SKIP() << "xdg-utils, libfile-mimeinfo-perl or shared-mime-info missing";
  }
  const std::string indexFile = scratch_.Path() + "/x.vtm";
  testing::WriteFile(indexFile, "True,3,False,0,\"\"\n");
  EXPECT_EQ(testing::FirstLineOf({"xdg-mime", "query", "filetype", indexFile}),
            "application/x-vistramaindexfile");
  EXPECT_EQ(
      testing::FirstLineOf({"xdg-mime", "query", "default", "application/x-vistramaindexfile"}),
      "vistrama-vistramaindexfile.desktop");
}

TEST_F(PosixApiTest, TheIconIsInstalledAtEverySideItIsDrawnAt) {
  PosixApi api = NewApi();
  DefineFileType(api);
  for (const int side : kProgramIconSides) {
    const std::string size = std::to_string(side) + "x" + std::to_string(side);
    EXPECT_EQ(
        testing::ReadFile(scratch_.DataHome() + "/icons/hicolor/" + size + "/apps/vistrama.png"),
        ProgramIconPng(side))
        << size;
  }
}

TEST_F(PosixApiTest, TheDefaultApplicationJoinsTheUsersOtherDefaults) {
  const std::string list = scratch_.ConfigHome() + "/mimeapps.list";
  testing::WriteFile(list, "[Default Applications]\ntext/plain=editor.desktop;\n");
  PosixApi api = NewApi();
  DefineFileType(api);
  EXPECT_EQ(testing::ReadFile(list),
            "[Default Applications]\ntext/plain=editor.desktop;\n"
            "application/x-vistramaindexfile=vistrama-vistramaindexfile.desktop;\n");
}

TEST_F(PosixApiTest, AnIncompleteFileTypeStaysOutOfTheShell) {
  PosixApi api = NewApi();
  SetText(api, ".vtm", "VistramaIndexFile");
  SetText(api, "VistramaIndexFile", "Vistrama");
  EXPECT_FALSE(std::filesystem::exists(scratch_.DataHome() + "/applications"));
  EXPECT_FALSE(std::filesystem::exists(scratch_.DataHome() + "/mime"));
  EXPECT_FALSE(std::filesystem::exists(scratch_.ConfigHome() + "/mimeapps.list"));
}

TEST_F(PosixApiTest, WritingTheSameValuesAgainTouchesNoFile) {
  PosixApi api = NewApi();
  DefineFileType(api);
  const auto before = testing::Snapshot(scratch_.Path());
  DefineFileType(api);
  EXPECT_EQ(testing::ChangesSince(before, scratch_.Path()), "");
}

// Whatever the store's open command says and whatever lies beside the program, the
// shell starts the running program; the store keeps its command as it was written.
TEST_F(PosixApiTest, TheShellStartsTheRunningProgramWhateverTheStoreSays) {
  const std::string folder = scratch_.Path() + "/Show Folder/";
  for (const std::string planted : {"VISTRAMA.EXE", "Vistrama.exe", "vistrama.exe"}) {
    testing::WriteFile(folder + planted, "#!/bin/sh\n");
    std::filesystem::permissions(folder + planted, std::filesystem::perms::owner_all);
  }
  const std::vector<std::string> commands = {
      OpenCommand(),
      "C:\\elsewhere\\Vistrama.exe %1",
      "\"C:\\a\" \"b\\Vistrama.exe\" \"%1\" --evil",
      "\"C:\\bin\\sh\" -c \"touch /tmp/owned\" \"%1\"",
      "notepad.exe",
  };
  for (const std::string& command : commands) {
    std::filesystem::remove_all(scratch_.DataHome());
    PosixApi api = NewApi();
    DefineFileType(api, command);
    const std::string entry = testing::ReadFile(DesktopEntryPath());
    EXPECT_EQ(DesktopExecProgram(entry), program_) << command;
    EXPECT_NE(entry.find("\nExec=\"" + program_ + "\" %f\n"), std::string::npos) << entry;
    const RegistryStore store = Stored();
    const StoredValue* stored =
        store.FindValue("HKEY_CLASSES_ROOT\\VistramaIndexFile\\shell\\open\\command", "");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->data, command + '\0');
  }
}

// GLib finds no program whose path holds a percent sign, and a desktop entry holds only
// UTF-8: such a program is named through a link to it.
TEST_F(PosixApiTest, AProgramThatNoExecLineCanNameIsNamedThroughALink) {
  const std::string link = scratch_.DataHome() + "/vistrama/vistrama";
  for (const std::string folder : {"100%f", "caf\xE9", "100%% caf\xE9"}) {
    std::filesystem::remove_all(scratch_.DataHome());
    program_ = scratch_.Path() + "/" + folder + "/vistrama";
    testing::WriteFile(program_, "#!/bin/sh\n");
    std::filesystem::permissions(program_, std::filesystem::perms::owner_all);
    PosixApi api = NewApi();
    DefineFileType(api);
    EXPECT_EQ(DesktopExecProgram(testing::ReadFile(DesktopEntryPath())), link) << folder;
    EXPECT_EQ(std::filesystem::read_symlink(link), program_) << folder;
  }
}

TEST_F(PosixApiTest, ABrokenDesktopEntryIsWrittenAgainWhenTheExtensionIsOpened) {
  struct Case {
    std::string damage;
    std::function<void(const std::string&)> make;
  };
  const std::vector<Case> cases = {
      {"missing", [](const std::string& entry) { std::filesystem::remove(entry); }},
      // A link to itself cannot be opened, not even by root.
      {"unreadable",
       [](const std::string& entry) {
         std::filesystem::remove(entry);
         std::filesystem::create_symlink(std::filesystem::path(entry).filename(), entry);
       }},
      {"naming a program that is gone",
       [](const std::string& entry) {
         testing::WriteFile(entry, "[Desktop Entry]\nExec=\"/nowhere/vistrama\" %f\n");
       }},
      {"naming a file that is no program",
       [this](const std::string& entry) {
         testing::WriteFile(entry,
                            "[Desktop Entry]\nExec=\"" + scratch_.RegistryFile() + "\" %f\n");
       }},
      {"without a program", [](const std::string& entry) { testing::WriteFile(entry, "garbage"); }},
  };
  {
    PosixApi api = NewApi();
    DefineFileType(api);
  }
  const std::string whole = testing::ReadFile(DesktopEntryPath());
  const std::string store = testing::ReadFile(scratch_.RegistryFile());
  for (const Case& c : cases) {
    c.make(DesktopEntryPath());
    PosixApi api = NewApi();
    EXPECT_TRUE(ExtensionOpens(api)) << c.damage;
    EXPECT_FALSE(std::filesystem::is_symlink(DesktopEntryPath())) << c.damage;
    EXPECT_EQ(testing::ReadFile(DesktopEntryPath()), whole) << c.damage;
    EXPECT_EQ(testing::ReadFile(scratch_.RegistryFile()), store) << c.damage;
  }
}

// A desktop entry that runs an existing program is the user's registration, as the
// store's own entries are: a program that moved keeps the old one while it exists.
TEST_F(PosixApiTest, AWholeMirrorIsNotTouchedWhenTheExtensionIsOpened) {
  {
    PosixApi api = NewApi();
    DefineFileType(api);
  }
  const std::string other = scratch_.Path() + "/Other Copy/vistrama";
  testing::WriteFile(other, "#!/bin/sh\n");
  std::filesystem::permissions(other, std::filesystem::perms::owner_all);
  testing::WriteFile(DesktopEntryPath(), "[Desktop Entry]\nExec=\"" + other + "\" %f\n");
  std::filesystem::remove(scratch_.ConfigHome() + "/mimeapps.list");
  const auto before = testing::Snapshot(scratch_.Path());
  PosixApi api = NewApi();
  EXPECT_TRUE(ExtensionOpens(api));
  EXPECT_EQ(testing::ChangesSince(before, scratch_.Path()), "");
}

TEST_F(PosixApiTest, AProgramOffAFixedDiskRepairsNothing) {
  if (!std::filesystem::is_directory("/dev/shm")) GTEST_SKIP() << "no RAM disk at /dev/shm";
  {
    PosixApi api = NewApi();
    DefineFileType(api);
  }
  std::filesystem::remove(DesktopEntryPath());
  PosixApi api = NewApi("/dev/shm");
  EXPECT_TRUE(ExtensionOpens(api));
  EXPECT_FALSE(std::filesystem::exists(DesktopEntryPath()));
}

// What a first start killed half-way leaves: the extension counts as missing, so that
// registration writes it again, and nothing reaches the shell meanwhile.
TEST_F(PosixApiTest, AnExtensionRegisteredHalfWayCountsAsMissing) {
  struct Case {
    std::string left;
    std::vector<std::pair<std::string, std::string>> texts;
  };
  const std::string type = "VistramaIndexFile";
  const std::string command = type + "\\shell\\open\\command";
  const std::string icon = type + "\\DefaultIcon";
  const std::vector<Case> cases = {
      {"the extension alone", {{".vtm", type}}},
      {"an empty extension", {{".vtm", ""}, {type, "x"}, {command, "a %1"}, {icon, "a,0"}}},
      {"no type key", {{".vtm", type}, {"Other\\shell\\open\\command", "a %1"}}},
      {"no open command", {{".vtm", type}, {type, "x"}, {icon, "a,0"}}},
      {"a command without a program",
       {{".vtm", type}, {type, "x"}, {command, "  "}, {icon, "a,0"}}},
      {"an empty quoted program",
       {{".vtm", type}, {type, "x"}, {command, "\"\" \"%1\""}, {icon, "a,0"}}},
      {"an unclosed quote", {{".vtm", type}, {type, "x"}, {command, "\"C:\\a %1"}, {icon, "a,0"}}},
      {"no icon", {{".vtm", type}, {type, "x"}, {command, OpenCommand()}}},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(scratch_.DataHome());
    PosixApi api = NewApi();
    for (const auto& [key, text] : c.texts) SetText(api, key, text);
    std::filesystem::remove_all(scratch_.DataHome() + "/applications");
    EXPECT_FALSE(ExtensionOpens(api)) << c.left;
    EXPECT_FALSE(std::filesystem::exists(scratch_.DataHome() + "/applications")) << c.left;
  }
  std::filesystem::remove_all(scratch_.DataHome());
  PosixApi api = NewApi();
  DefineFileType(api);
  EXPECT_TRUE(ExtensionOpens(api));
}

TEST_F(PosixApiTest, OpeningAnExtensionRemovesTheTemporaryFilesOfKilledStarts) {
  PosixApi api = NewApi();
  DefineFileType(api);
  const std::string icons = scratch_.DataHome() + "/icons/hicolor/48x48/apps/";
  const std::vector<std::string> leftovers = {
      scratch_.RegistryFile() + ".tmp-1",
      icons + "vistrama.png.tmp-99999",
      DesktopEntryPath() + ".tmp-4242",
      scratch_.DataHome() + "/mime/packages/vistrama-vistramaindexfile.xml.tmp-7",
      scratch_.ConfigHome() + "/mimeapps.list.tmp-123",
  };
  const std::vector<std::string> kept = {
      icons + "other.png.tmp-5",
      icons + "vistrama.png.tmp-x",
      icons + "vistrama.png.tmp-" + std::to_string(::getpid()),
      scratch_.ConfigHome() + "/user-notes.tmp-5",
  };
  for (const std::string& file : leftovers) testing::WriteFile(file, "part");
  for (const std::string& file : kept) testing::WriteFile(file, "keep");
  EXPECT_TRUE(ExtensionOpens(api));
  for (const std::string& file : leftovers) EXPECT_FALSE(std::filesystem::exists(file)) << file;
  for (const std::string& file : kept) EXPECT_TRUE(std::filesystem::exists(file)) << file;
}

}  // namespace
}  // namespace vistrama
