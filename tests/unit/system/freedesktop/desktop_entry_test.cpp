#include "system/freedesktop/desktop_entry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vistrama {
namespace {

TEST(DesktopExec, QuotesAndEscapesTheProgramAsTheRulesRequire) {
  struct Case {
    std::string program;
    std::string exec;
  };
  const std::vector<Case> cases = {
      {"/opt/show/vistrama", "/opt/show/vistrama %f"},
      {"/opt/my show/vistrama", "\"/opt/my show/vistrama\" %f"},
      // Escaped once inside the quotes, and each backslash once more for the string value.
      {"/opt/a\\b/v", "\"/opt/a\\\\\\\\b/v\" %f"},
      {"/opt/a\" \"b/v", "\"/opt/a\\\\\" \\\\\"b/v\" %f"},
      {"/opt/$HOME`id`/v", "\"/opt/\\\\$HOME\\\\`id\\\\`/v\" %f"},
      {"/opt/100%f/v", "/opt/100%%f/v %f"},
      {"/opt/100% sure/v", "\"/opt/100%% sure/v\" %f"},
      {"/opt/a\nb\tc\rd/v", "\"/opt/a\\nb\\tc\\rd/v\" %f"},
      {"/opt/it's; ok/v", "\"/opt/it's; ok/v\" %f"},
      {"/opt/Café/功課/v", "/opt/Café/功課/v %f"},
  };
  for (const Case& c : cases) EXPECT_EQ(DesktopExec(c.program), c.exec) << c.program;
}

TEST(DesktopExecProgram, ReadsBackTheProgramOfEveryExecLine) {
  for (const std::string program :
       {"/opt/show/vistrama", "/opt/a\\b/v", "/opt/a\" \"b/v", "/opt/$HOME`id`/v", "/opt/100%/v",
        "/opt/%%f/v", "/opt/a\nb\tc\rd/v", "/opt/\\n\\\\\"/v", "/opt/it's;|&<>/v", "/opt/功課/v"}) {
    const std::string entry = "[Desktop Entry]\nExec=" + DesktopExec(program) + "\n";
    EXPECT_EQ(DesktopExecProgram(entry), program) << entry;
  }
}

TEST(DesktopExecProgram, FollowsTheKeyFileRules) {
  struct Case {
    std::string entry;
    std::optional<std::string> program;
  };
  const std::vector<Case> cases = {
      {"[Desktop Entry]\nName=x\nExec = /usr/bin/v %f\n", "/usr/bin/v"},
      {"[Desktop Entry]\nExec=\\s\"/a\\sb\" %f\n", "/a b"},
      {"[Desktop Entry]\nExec=a\"b c\"d %f\n", "ab cd"},
      {"[Desktop Entry]\nExec=\"/a\\\\\\\\x\\\\y\" %f\n", "/a\\x\\y"},
      {"[Desktop Entry]\nExec=/first\nExec=/last\n", "/last"},
      {"[Desktop Entry]\nExec[de]=/localised\n", std::nullopt},
      {"[Other Group]\nExec=/elsewhere\n", std::nullopt},
      {"[Desktop Entry]\nName=x\n[Desktop Action New]\nExec=/action\n", std::nullopt},
      {"[Desktop Entry]\nExec=\n", std::nullopt},
      {"[Desktop Entry]\nExec=\"/unclosed %f\n", std::nullopt},
      {"[Desktop Entry]\nExec=/bad\\escape\n", std::nullopt},
      {"[Desktop Entry]\nExec=/trailing\\", std::nullopt},
      {"[Desktop Entry]\nExec=/v%u\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(DesktopExecProgram(c.entry), c.program) << c.entry;
}

}  // namespace
}  // namespace vistrama
