#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "system/freedesktop/user_folders.h"
#include "system/mdl_api.h"
#include "system/posix/registry_store.h"

namespace vistrama {

struct PosixApiSettings {
  std::string registryFile;   // the per-user registry store
  UserFolders folders;        // where the freedesktop shell files go
  std::string programFolder;  // the host folder of the running program
  std::string program;        // the running executable, which the shell is made to start

  // $XDG_DATA_HOME/vistrama/registry, the user's base folders, the executable's folder and
  // the executable itself.
  static PosixApiSettings FromEnvironment();
};

// mdlAPI on POSIX systems. The registry calls work on a per-user registry store, a text
// file read at every call and rewritten whole at every change; a store that cannot be
// read as a whole counts as empty. Every change of a file type under HKEY_CLASSES_ROOT is
// mirrored into the freedesktop shell. Opening the key of an extension removes what
// killed starts left behind; an extension whose file type lacks its open command or its
// icon counts as missing, so that registration completes it; and when the shell no
// longer opens the type with an existing program (its desktop entry is missing,
// unreadable or names a program that is gone), the mirror is written again from the
// store, when the program runs from a fixed disk. Key handles are this process's own and
// are never closed.
class PosixApi final : public mdlAPI::Api {
 public:
  explicit PosixApi(PosixApiSettings settings);

  std::int32_t RegOpenKeyA(mdlAPI::HKEY key, const std::string& subKey,
                           mdlAPI::HKEY& result) override;
  std::int32_t RegCreateKeyA(mdlAPI::HKEY key, const std::string& subKey,
                             mdlAPI::HKEY& result) override;
  std::int32_t RegSetValueExA(mdlAPI::HKEY key, const std::string& valueName, std::int32_t reserved,
                              std::int32_t type, const void* data, std::int32_t byteCount) override;
  // The drive type of the file system that holds the root, or the program's folder
  // when the root holds the program: on POSIX a drive is one folder tree, while the
  // program's own folder may lie on any mount inside it.
  std::int32_t GetDriveTypeA(const std::string& rootPathName) override;

 private:
  // The full path of `subKey` below `key` in the store, or the error for a handle that
  // is not open or a path with an empty name.
  std::int32_t FullPath(mdlAPI::HKEY key, const std::string& subKey, std::string& path) const;
  mdlAPI::HKEY Open(std::string path);
  void RepairShellMirror(const RegistryStore& store);
  void RemoveLeftovers() const;
  RegistryStore Load() const;
  bool Save(const RegistryStore& store) const;

  PosixApiSettings settings_;
  std::map<mdlAPI::HKEY, std::string> openKeys_;
  mdlAPI::HKEY lastHandle_ = 0;
  bool mirrored_ = false;  // whether this process has written the mirror already
};

}  // namespace vistrama
