#pragma once

#include <string>
#include <string_view>

// The show works with Windows-form paths (a drive letter, backslashes). These turn such a
// path into the host system's own and back. On Windows both leave the text as it is.
namespace vistrama {

// The host path of the file that a Windows-form path names. On POSIX a leading drive
// "X:" stands for the folder named by the environment variable VISTRAMA_DRIVE_X, or the
// root folder; backslashes become slashes; and a path that does not exist letter for
// letter is matched without regard to letter case, one component at a time, as on a
// Windows file system.
std::string ToHostPath(std::string_view windowsPath);

// The host path of a Windows-form relative path under a host folder that is taken as it
// stands: only the relative part has its backslashes turned into slashes, and a name in it
// that does not exist letter for letter is matched without regard to letter case, as in
// ToHostPath.
std::string ToHostPathUnder(const std::string& hostFolder, std::string_view windowsRelative);

// The Windows-form view of an absolute host path: "/home/ann/trip.vtm" is
// "C:\home\ann\trip.vtm" and "/" is "C:\". ToHostPath turns the view back into the same
// path, drives mapped by VISTRAMA_DRIVE_X included. Any other text comes back unchanged.
std::string ToWindowsView(std::string_view hostPath);

}  // namespace vistrama
