#include "system/posix/posix_api.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "doubles/isolated_home.h"
#include "platform/host_paths.h"
#include "system/mdl_api.h"
#include "system/posix/program_icon.h"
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

  PosixApi NewApi() {
    return PosixApi(
        {scratch_.RegistryFile(), {scratch_.DataHome(), scratch_.ConfigHome()}, scratch_.Path()});
  }

  void SetText(PosixApi& api, const std::string& key, const std::string& text) {
    HKEY handle = 0;
    ASSERT_EQ(api.RegCreateKeyA(HKEY_CLASSES_ROOT, key, handle), mdlAPI::ERROR_SUCCESS);
    const std::string data = text + '\0';
    ASSERT_EQ(api.RegSetValueExA(handle, "", 0, mdlAPI::REG_SZ, data.data(),
                                 static_cast<std::int32_t>(data.size())),
              mdlAPI::ERROR_SUCCESS);
  }

  // The file type as registration defines it, for a program in "Show Folder".
  void DefineFileType(PosixApi& api) {
    const std::string program = ToWindowsView(scratch_.Path() + "/Show Folder") + "\\Vistrama.exe";
    SetText(api, ".vtm", "VistramaIndexFile");
    SetText(api, "VistramaIndexFile", "Vistrama\xAF\xC1\xA4\xDE\xC0\xC9");
    SetText(api, "VistramaIndexFile\\shell\\open\\command", "\"" + program + "\" \"%1\"");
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

TEST_F(PosixApiTest, TheIconImagesBuiltBesideTheProgramAreTheOnesInstalled) {
  testing::WriteFile(scratch_.Path() + "/Show Folder/icons/vistrama-16.png", "built at 16");
  PosixApi api = NewApi();
  DefineFileType(api);
  const std::string icons = scratch_.DataHome() + "/icons/hicolor/";
  EXPECT_EQ(testing::ReadFile(icons + "16x16/apps/vistrama.png"), "built at 16");
  EXPECT_EQ(testing::ReadFile(icons + "32x32/apps/vistrama.png"), ProgramIconPng(32));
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
  EXPECT_EQ(testing::Snapshot(scratch_.Path()), before);
}

}  // namespace
}  // namespace vistrama
