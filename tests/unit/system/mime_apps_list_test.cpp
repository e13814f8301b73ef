#include "system/posix/mime_apps_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vistrama {
namespace {

TEST(WithDefaultApplication, SetsTheDefaultAndKeepsEveryOtherLine) {
  struct Case {
    std::string before;
    std::string after;
  };
  const std::string entry = "application/x-show=show.desktop;";
  const std::vector<Case> cases = {
      {"", "[Default Applications]\n" + entry + "\n"},
      {"[Added Associations]\ntext/plain=ed.desktop;\n",
       "[Added Associations]\ntext/plain=ed.desktop;\n\n[Default Applications]\n" + entry + "\n"},
      {"[Default Applications]\ntext/plain=ed.desktop;\n\n[Added Associations]\nx/y=z;\n",
       "[Default Applications]\ntext/plain=ed.desktop;\n" + entry +
           "\n\n[Added Associations]\nx/y=z;\n"},
      {"# mine\n[Default Applications]\napplication/x-show = other.desktop;\ntext/plain=ed;\n",
       "# mine\n[Default Applications]\n" + entry + "\ntext/plain=ed;\n"},
      {"[Default Applications]\n" + entry + "\n", "[Default Applications]\n" + entry + "\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WithDefaultApplication(c.before, "application/x-show", "show.desktop"), c.after)
        << c.before;
  }
}

}  // namespace
}  // namespace vistrama
