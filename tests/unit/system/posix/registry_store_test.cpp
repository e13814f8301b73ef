#include "system/posix/registry_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system/mdl_api.h"

namespace vistrama {
namespace {

// The values that file type registration writes, bytes as the code page gives them.
RegistryStore RegisteredStore() {
  RegistryStore store;
  const std::string type = "HKEY_CLASSES_ROOT\\VistramaIndexFile";
  store.CreateKey("HKEY_CLASSES_ROOT\\.vtm");
  store.SetValue("HKEY_CLASSES_ROOT\\.vtm",
                 {"", mdlAPI::REG_SZ, std::string("VistramaIndexFile", 18)});
  store.CreateKey(type);
  store.SetValue(type, {"", mdlAPI::REG_SZ, std::string("Vistrama\xAF\xC1\xA4\xDE\xC0\xC9", 15)});
  store.SetValue(type, {"EditFlags", mdlAPI::REG_BINARY, std::string(4, '\0')});
  store.CreateKey(type + "\\shell\\open\\command");
  store.SetValue(type + "\\shell\\open\\command",
                 {"", mdlAPI::REG_SZ, std::string("\"C:\\Shows\\Vistrama.exe\" \"%1\"", 29)});
  return store;
}

TEST(RegistryStore, TextHoldsEveryByteReadably) {
  EXPECT_EQ(RegisteredStore().ToText(),
            "vistrama-registry 1\n"
            "key HKEY_CLASSES_ROOT\n"
            "key HKEY_CLASSES_ROOT\\.vtm\n"
            "value @ REG_SZ VistramaIndexFile%00\n"
            "key HKEY_CLASSES_ROOT\\VistramaIndexFile\n"
            "value @ REG_SZ Vistrama%AF%C1%A4%DE%C0%C9%00\n"
            "value EditFlags REG_BINARY %00%00%00%00\n"
            "key HKEY_CLASSES_ROOT\\VistramaIndexFile\\shell\n"
            "key HKEY_CLASSES_ROOT\\VistramaIndexFile\\shell\\open\n"
            "key HKEY_CLASSES_ROOT\\VistramaIndexFile\\shell\\open\\command\n"
            "value @ REG_SZ \"C:\\Shows\\Vistrama.exe\"%20\"%251\"%00\n"
            "end\n");
}

TEST(RegistryStore, TextTurnsBackIntoTheSameStore) {
  RegistryStore store = RegisteredStore();
  store.CreateKey("HKEY_CLASSES_ROOT\\odd name@100%");
  store.SetValue("HKEY_CLASSES_ROOT\\odd name@100%", {"@", 42, std::string("\n\r\t \xFF@%", 8)});
  store.SetValue("HKEY_CLASSES_ROOT\\odd name@100%", {"empty", mdlAPI::REG_BINARY, ""});
  EXPECT_EQ(RegistryStore::FromText(store.ToText()), store);
}

TEST(RegistryStore, NamesMatchWhateverTheirLetterCase) {
  const RegistryStore store = RegisteredStore();
  EXPECT_TRUE(store.HasKey("hkey_classes_root\\.VTM"));
  ASSERT_NE(store.FindValue("HKEY_CLASSES_ROOT\\vistramaindexfile", "editflags"), nullptr);
  EXPECT_EQ(store.SubKeyNames("HKEY_CLASSES_ROOT"),
            (std::vector<std::string>{".vtm", "VistramaIndexFile"}));
}

TEST(RegistryStore, SettingTheSameValueAgainChangesNothing) {
  RegistryStore store = RegisteredStore();
  EXPECT_FALSE(store.SetValue("HKEY_CLASSES_ROOT\\.vtm",
                              {"", mdlAPI::REG_SZ, std::string("VistramaIndexFile", 18)}));
  EXPECT_TRUE(store.SetValue("HKEY_CLASSES_ROOT\\.vtm",
                             {"", mdlAPI::REG_BINARY, std::string("VistramaIndexFile", 18)}));
  EXPECT_FALSE(store.CreateKey("HKEY_CLASSES_ROOT\\.VTM"));
}

TEST(RegistryStore, ATextThatIsNotAWholeStoreGivesTheEmptyStore) {
  const std::string whole = RegisteredStore().ToText();
  const std::vector<std::string> broken = {
      "",
      "\n",
      "garbage\x01\x02\xFF",
      "vistrama-registry 1\n",
      "vistrama-registry 2\nend\n",
      whole.substr(0, whole.size() / 2),
      whole.substr(0, whole.size() - 2),
      "vistrama-registry 1\nvalue @ REG_SZ x%00\nend\n",
      "vistrama-registry 1\nkey A\nvalue @ REG_SZ x%0\nend\n",
      "vistrama-registry 1\nkey A\nvalue @ REG_NOTHING x\nend\n",
      "vistrama-registry 1\nkey A\nvalue @ REG_SZ x y\nend\n",
      "vistrama-registry 1\nkey A\nsomething else\nend\n",
  };
  for (const std::string& text : broken) {
    EXPECT_EQ(RegistryStore::FromText(text), RegistryStore()) << text;
  }
}

}  // namespace
}  // namespace vistrama
