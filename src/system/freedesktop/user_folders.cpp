#include "system/freedesktop/user_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace vistrama {
namespace {

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return home;
  const passwd* user = ::getpwuid(::getuid());
  return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "/";
}

std::string BaseFolder(const char* variable, const char* underHome) {
  const char* value = std::getenv(variable);
  if (value != nullptr && value[0] == '/') return value;
  return HomeFolder() + underHome;
}

}  // namespace

UserFolders UserFoldersFromEnvironment() {
  return {BaseFolder("XDG_DATA_HOME", "/.local/share"), BaseFolder("XDG_CONFIG_HOME", "/.config")};
}

}  // namespace vistrama
