#pragma once

#include <string>
#include <vector>

#include "system/freedesktop/user_folders.h"
#include "system/posix/registry_store.h"

namespace vistrama {

// A file type as the registry defines it, its texts in UTF-8. Its open command only
// tells that the type opens with a program: which program is never read from it.
struct ShellFileType {
  std::string name;                     // "VistramaIndexFile"
  std::vector<std::string> extensions;  // ".vtm"
  std::string description;              // the type key's default value, else its name

  bool operator==(const ShellFileType&) const = default;
};

// The file types under HKEY_CLASSES_ROOT that an extension names and that have an open
// command.
std::vector<ShellFileType> FileTypesWithOpenCommand(const RegistryStore& store);

// The freedesktop names of a file type.
std::string MimeTypeOf(const ShellFileType& type);   // "application/x-vistramaindexfile"
std::string DesktopIdOf(const ShellFileType& type);  // "vistrama-vistramaindexfile.desktop"

// Makes the freedesktop shell open the file types with `program`, the running
// executable's host path: a shared-mime-info package of the extensions, a desktop entry
// whose Exec runs the program with the opened file, the default application in
// mimeapps.list and the program's icon. Only the types' names, extensions and
// descriptions come from the registry: its open commands never choose the program. Files
// are rewritten only when their content changes, and the mime and desktop databases are
// updated only then, or always with `refreshDatabases` (a repair cannot tell whether a
// killed start updated them). A program whose path no Exec line can hold is named
// through a symbolic link in the user's data folder.
void MirrorIntoShell(const std::vector<ShellFileType>& types, const UserFolders& folders,
                     const std::string& program, bool refreshDatabases = false);

// Removes the temporary files that an earlier, killed start left beside the mirror's
// files.
void RemoveMirrorLeftovers(const UserFolders& folders);

// Whether the extension's file type was registered to the end: the extension names a
// type whose open command names a program and which has its icon. A first start killed
// between its writes leaves less than that.
bool FileTypeIsComplete(const RegistryStore& store, const std::string& extension);

// Whether the desktop entry of every type is there, readable, and runs a program that
// exists.
bool ShellMirrorIsWhole(const std::vector<ShellFileType>& types, const UserFolders& folders);

}  // namespace vistrama
