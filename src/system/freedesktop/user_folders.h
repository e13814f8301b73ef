#pragma once

#include <string>

namespace vistrama {

// The user's freedesktop base folders.
struct UserFolders {
  std::string dataHome;    // $XDG_DATA_HOME, by default ~/.local/share
  std::string configHome;  // $XDG_CONFIG_HOME, by default ~/.config
};

// The folders as the environment names them; a variable that is unset, empty or not an
// absolute path counts as unset, as the base directory rules say.
UserFolders UserFoldersFromEnvironment();

}  // namespace vistrama
