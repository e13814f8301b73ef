#include "system/freedesktop/mime_apps_list.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "doubles/isolated_home.h"

namespace vistrama {
namespace {

namespace fs = std::filesystem;

const std::vector<DefaultApplication> kShowDefault = {{"application/x-show", "show.desktop"}};
const std::string kEntry = "application/x-show=show.desktop;";

TEST(WithDefaultApplication, SetsTheDefaultAndKeepsEveryOtherLine) {
  struct Case {
    std::string before;
    std::string after;
  };
  const std::vector<Case> cases = {
      {"", "[Default Applications]\n" + kEntry + "\n"},
      {"[Added Associations]\ntext/plain=ed.desktop;\n",
       "[Added Associations]\ntext/plain=ed.desktop;\n\n[Default Applications]\n" + kEntry + "\n"},
      {"[Default Applications]\ntext/plain=ed.desktop;\n\n[Added Associations]\nx/y=z;\n",
       "[Default Applications]\ntext/plain=ed.desktop;\n" + kEntry +
           "\n\n[Added Associations]\nx/y=z;\n"},
      {"# mine\n[Default Applications]\napplication/x-show = other.desktop;\ntext/plain=ed;\n",
       "# mine\n[Default Applications]\n" + kEntry + "\ntext/plain=ed;\n"},
      {"[Default Applications]\n" + kEntry + "\n", "[Default Applications]\n" + kEntry + "\n"},
      // A key file's last line may go without a line break, and one left out stays out.
      {"[Default Applications]\ntext/plain=ed;",
       "[Default Applications]\ntext/plain=ed;\n" + kEntry},
      {"[Added Associations]\nx/y=z;",
       "[Added Associations]\nx/y=z;\n\n[Default Applications]\n" + kEntry},
      {"[Default Applications]\napplication/x-show=old;\n[Other]\nx/y=z;",
       "[Default Applications]\n" + kEntry + "\n[Other]\nx/y=z;"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WithDefaultApplication(c.before, "application/x-show", "show.desktop"), c.after)
        << c.before;
  }
}

// The user's mimeapps.list on disk, in a folder of the test's own.
class MimeAppsFileTest : public ::testing::Test {
 protected:
  MimeAppsFileTest() : config_(home_.ConfigHome()), list_(config_ + "/mimeapps.list") {
    fs::create_directories(config_);
  }

  // The names in a folder, so that a stray temporary file shows.
  static std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      names.push_back(entry.path().filename().string());
    }
    std::ranges::sort(names);
    return names;
  }

  static mode_t ModeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
  }

  testing::IsolatedHome home_;
  std::string config_;
  std::string list_;
};

// What a run of SetDefaultApplications did in a child process that has no more rights
// than an ordinary user: root, who reads every file, runs it as nobody.
struct UnprivilegedRun {
  bool written = false;
  std::string standardError;
};

UnprivilegedRun SetDefaultsUnprivileged(const std::string& list) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipeEnds[1], STDERR_FILENO);
    ::close(pipeEnds[0]);
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    ::_exit(SetDefaultApplications(list, kShowDefault) ? 1 : 0);
  }
  ::close(pipeEnds[1]);
  UnprivilegedRun run;
  char buffer[512];
  for (ssize_t count; (count = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
    run.standardError.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << "the child could not run";
  run.written = WIFEXITED(status) && WEXITSTATUS(status) == 1;
  return run;
}

TEST_F(MimeAppsFileTest, AListThatCannotBeReadIsLeftAsItIs) {
  struct Case {
    std::string what;
    std::function<void(const std::string&)> make;
  };
  const std::vector<Case> cases = {
      {"a file without read permission",
       [](const std::string& path) {
         testing::WriteFile(path, "[Default Applications]\ntext/plain=ed;\n");
         // Root reads it all the same; the child that tries runs as nobody.
         fs::permissions(path, ::geteuid() == 0 ? fs::perms::owner_read | fs::perms::owner_write
                                                : fs::perms::none);
       }},
      {"a folder", [](const std::string& path) { fs::create_directories(path + "/inside"); }},
      {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0); }},
  };
  // The folder lets anyone replace its files, so only the unreadable list keeps it.
  fs::permissions(home_.Path(), fs::perms::all);
  fs::permissions(config_, fs::perms::all);
  for (const Case& c : cases) {
    fs::remove_all(list_);
    c.make(list_);
    struct stat before {};
    ASSERT_EQ(::lstat(list_.c_str(), &before), 0);

    const UnprivilegedRun run = SetDefaultsUnprivileged(list_);

    EXPECT_FALSE(run.written) << c.what;
    struct stat after {};
    ASSERT_EQ(::lstat(list_.c_str(), &after), 0) << c.what;
    EXPECT_EQ(after.st_ino, before.st_ino) << c.what;
    EXPECT_EQ(after.st_mode, before.st_mode) << c.what;
    EXPECT_EQ(Names(config_), std::vector<std::string>{"mimeapps.list"}) << c.what;
    EXPECT_TRUE(run.standardError.starts_with("vistrama: " + list_ + " cannot be read"))
        << c.what << ": " << run.standardError;
    EXPECT_EQ(std::ranges::count(run.standardError, '\n'), 1) << c.what;
  }
  fs::permissions(list_, fs::perms::owner_all);
}

TEST_F(MimeAppsFileTest, ALinkIsWrittenThroughToTheFileItNames) {
  struct Case {
    std::string what;
    std::vector<std::pair<std::string, std::string>> links;  // link, what it says
    std::string target;
  };
  const std::string dotfiles = home_.Path() + "/dotfiles";
  const std::vector<Case> cases = {
      {"an absolute link", {{list_, dotfiles + "/mimeapps.list"}}, dotfiles + "/mimeapps.list"},
      {"a relative link", {{list_, "../dotfiles/mimeapps.list"}}, dotfiles + "/mimeapps.list"},
      {"a chain of links",
       {{list_, "../dotfiles/link"}, {dotfiles + "/link", "real/mimeapps.list"}},
       dotfiles + "/real/mimeapps.list"},
  };
  for (const Case& c : cases) {
    fs::remove_all(dotfiles);
    fs::remove(list_);
    testing::WriteFile(c.target, "[Default Applications]\ntext/plain=ed;\n");
    for (const auto& [link, text] : c.links) fs::create_symlink(text, link);

    EXPECT_TRUE(SetDefaultApplications(list_, kShowDefault)) << c.what;

    for (const auto& [link, text] : c.links) {
      EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link))) << c.what << ": " << link;
      EXPECT_EQ(fs::read_symlink(link), text) << c.what;
    }
    EXPECT_EQ(testing::ReadFile(c.target),
              "[Default Applications]\ntext/plain=ed;\n" + kEntry + "\n")
        << c.what;
    EXPECT_EQ(Names(fs::path(c.target).parent_path().string()),
              std::vector<std::string>{fs::path(c.target).filename().string()})
        << c.what;
  }
}

TEST_F(MimeAppsFileTest, TheListKeepsItsMode) {
  for (const mode_t mode : {0600, 0640, 0664, 0400}) {
    testing::WriteFile(list_, "[Default Applications]\n");
    ASSERT_EQ(::chmod(list_.c_str(), mode), 0);
    EXPECT_TRUE(SetDefaultApplications(list_, kShowDefault));
    EXPECT_EQ(ModeOf(list_), mode) << std::oct << mode;
    fs::remove(list_);
  }
}

TEST_F(MimeAppsFileTest, AMissingListIsCreatedAndARightOneIsNotTouched) {
  EXPECT_TRUE(SetDefaultApplications(list_, kShowDefault));
  EXPECT_EQ(testing::ReadFile(list_), "[Default Applications]\n" + kEntry + "\n");
  const auto before = testing::Snapshot(home_.Path());
  EXPECT_FALSE(SetDefaultApplications(list_, kShowDefault));
  EXPECT_EQ(testing::ChangesSince(before, home_.Path()), "");
}

}  // namespace
}  // namespace vistrama
