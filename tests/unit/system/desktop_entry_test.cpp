#include "system/posix/desktop_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vistrama {
namespace {

TEST(SplitShellCommand, QuotedPartsKeepTheirBlanks) {
  struct Case {
    std::string command;
    std::vector<std::string> parts;
  };
  const std::vector<Case> cases = {
      {"\"C:\\Shows\\Vistrama.exe\" \"%1\"", {"C:\\Shows\\Vistrama.exe", "%1"}},
      {"C:\\Shows\\Vistrama.exe %1", {"C:\\Shows\\Vistrama.exe", "%1"}},
      {"\"C:\\Program Files\\V\\Vistrama.exe\"  \"%1\" ",
       {"C:\\Program Files\\V\\Vistrama.exe", "%1"}},
      {"prog \"\" x", {"prog", "", "x"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitShellCommand(c.command), c.parts) << c.command;
}

TEST(DesktopExec, QuotesWhatTheDesktopEntryRulesRequire) {
  struct Case {
    std::string program;
    std::vector<std::string> arguments;
    std::string exec;
  };
  const std::vector<Case> cases = {
      {"/opt/show/vistrama", {"%1"}, "/opt/show/vistrama %f"},
      {"/opt/my show/vistrama", {"%1"}, "\"/opt/my show/vistrama\" %f"},
      // A backslash is escaped once for the quoting and once more for the string value.
      {"/opt/a\\b$`\"/v", {"%1"}, "\"/opt/a\\\\\\\\b\\\\$\\\\`\\\\\"/v\" %f"},
      {"/opt/100%/v", {"%L", "-x"}, "/opt/100%%/v %f -x"},
      {"/opt/v", {"a b", ""}, "/opt/v \"a b\" \"\""},
  };
  for (const Case& c : cases) EXPECT_EQ(DesktopExec(c.program, c.arguments), c.exec) << c.program;
}

}  // namespace
}  // namespace vistrama
