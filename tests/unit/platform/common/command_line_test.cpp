#include "platform/common/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vistrama {
namespace {

TEST(CommandLineAnswer, HelpAndVersionAreAnsweredAlone) {
  const std::optional<std::string> help = CommandLineAnswer({"--help"}, "1.2");
  ASSERT_TRUE(help.has_value());
  EXPECT_TRUE(help->starts_with("Usage: vistrama [INDEX-FILE]\n"));
  EXPECT_NE(help->find("man vistrama"), std::string::npos);
  EXPECT_EQ(CommandLineAnswer({"--version"}, "1.2"), "vistrama 1.2\n");
}

TEST(CommandLineAnswer, EveryOtherCommandLineNamesAShow) {
  const std::vector<std::vector<std::string>> commandLines = {
      {},        {"trip.vtm"}, {"-x.vtm"},          {"-h"},     {"--help=x"},
      {"-help"}, {"--"},       {"--help", "x.vtm"}, {"--Help"}, {"x.vtm", "--version"},
  };
  for (const auto& arguments : commandLines) {
    EXPECT_EQ(CommandLineAnswer(arguments, "1.2"), std::nullopt)
        << (arguments.empty() ? "(none)" : arguments.front());
  }
}

}  // namespace
}  // namespace vistrama
