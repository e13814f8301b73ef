#include "system/posix/system_api_posix.h"

#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/code_page.h"
#include "platform/host_paths.h"
#include "platform/posix/executable_folder.h"
#include "system/freedesktop/shell_mirror.h"
#include "system/posix/host_drive_type.h"
#include "system/posix/running_program.h"
#include "system/posix/whole_files.h"
#include "system/system_api.h"

namespace vistrama {
namespace {

using mdlAPI::HKEY;

constexpr std::string_view kClassesRoot = "HKEY_CLASSES_ROOT";

bool HasEmptyName(std::string_view path) {
  return path.empty() || path.front() == '\\' || path.back() == '\\' ||
         path.find("\\\\") != std::string_view::npos;
}

bool IsUnderClassesRoot(std::string_view path) {
  return SameRegistryName(path.substr(0, kClassesRoot.size()), kClassesRoot) &&
         (path.size() == kClassesRoot.size() || path[kClassesRoot.size()] == '\\');
}

std::string Canonical(const std::string& path) {
  std::error_code error;
  const std::filesystem::path canonical = std::filesystem::canonical(path, error);
  return error ? std::string() : canonical.string();
}

bool IsExtensionKey(std::string_view path) {
  return IsUnderClassesRoot(path) && path.size() > kClassesRoot.size() + 1 &&
         path[kClassesRoot.size() + 1] == '.' &&
         path.find('\\', kClassesRoot.size() + 1) == std::string_view::npos;
}

bool IsInside(std::string_view path, std::string_view folder) {
  if (path.empty() || folder.empty()) return false;
  if (folder == "/") return true;
  return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

}  // namespace

PosixApiSettings PosixApiSettings::FromEnvironment() {
  const UserFolders folders = UserFoldersFromEnvironment();
  return {folders.dataHome + "/vistrama/registry", folders, HostExecutableFolder(),
          RunningProgram()};
}

PosixApi::PosixApi(PosixApiSettings settings) : settings_(std::move(settings)) {}

std::int32_t PosixApi::FullPath(HKEY key, const std::string& subKey, std::string& path) const {
  if (key == mdlAPI::HKEY_CLASSES_ROOT) {
    path = kClassesRoot;
  } else if (const auto open = openKeys_.find(key); open != openKeys_.end()) {
    path = open->second;
  } else {
    return mdlAPI::ERROR_INVALID_HANDLE;
  }
  if (subKey.empty()) return mdlAPI::ERROR_SUCCESS;
  const std::string names = AnsiToUtf8(subKey);
  if (HasEmptyName(names)) return mdlAPI::ERROR_BAD_PATHNAME;
  path += '\\' + names;
  return mdlAPI::ERROR_SUCCESS;
}

HKEY PosixApi::Open(std::string path) {
  openKeys_[++lastHandle_] = std::move(path);
  return lastHandle_;
}

void PosixApi::RepairShellMirror(const RegistryStore& store) {
  const std::vector<ShellFileType> types = FileTypesWithOpenCommand(store);
  if (ShellMirrorIsWhole(types, settings_.folders)) return;
  if (HostDriveType(Canonical(settings_.programFolder)) != mdlAPI::DRIVE_FIXED) return;
  MirrorIntoShell(types, settings_.folders, settings_.program, true);
  mirrored_ = true;
}

void PosixApi::RemoveLeftovers() const {
  const std::filesystem::path store = settings_.registryFile;
  RemoveLeftoverTemporaries(store.parent_path().string(), store.filename().string());
  RemoveMirrorLeftovers(settings_.folders);
}

RegistryStore PosixApi::Load() const {
  return RegistryStore::FromText(ReadWholeFile(settings_.registryFile).value_or(""));
}

bool PosixApi::Save(const RegistryStore& store) const {
  return ReplaceWholeFile(settings_.registryFile, store.ToText());
}

std::int32_t PosixApi::RegOpenKeyA(HKEY key, const std::string& subKey, HKEY& result) {
  std::string path;
  if (const std::int32_t error = FullPath(key, subKey, path); error != mdlAPI::ERROR_SUCCESS) {
    return error;
  }
  if (path != kClassesRoot) {
    const bool extension = IsExtensionKey(path);
    if (extension) RemoveLeftovers();
    const RegistryStore store = Load();
    if (!store.HasKey(path)) return mdlAPI::ERROR_FILE_NOT_FOUND;
    if (extension) {
      // An extension whose registration stopped half-way counts as missing, so that
      // registration writes it again to the end.
      if (!FileTypeIsComplete(store, path.substr(kClassesRoot.size() + 1))) {
        return mdlAPI::ERROR_FILE_NOT_FOUND;
      }
      RepairShellMirror(store);
    }
  }
  result = Open(std::move(path));
  return mdlAPI::ERROR_SUCCESS;
}

std::int32_t PosixApi::RegCreateKeyA(HKEY key, const std::string& subKey, HKEY& result) {
  std::string path;
  if (const std::int32_t error = FullPath(key, subKey, path); error != mdlAPI::ERROR_SUCCESS) {
    return error;
  }
  RegistryStore store = Load();
  if (store.CreateKey(path) && !Save(store)) return mdlAPI::ERROR_ACCESS_DENIED;
  result = Open(std::move(path));
  return mdlAPI::ERROR_SUCCESS;
}

std::int32_t PosixApi::RegSetValueExA(HKEY key, const std::string& valueName, std::int32_t,
                                      std::int32_t type, const void* data, std::int32_t byteCount) {
  std::string path;
  if (const std::int32_t error = FullPath(key, "", path); error != mdlAPI::ERROR_SUCCESS) {
    return error;
  }
  if (byteCount < 0 || (data == nullptr && byteCount > 0)) return mdlAPI::ERROR_INVALID_PARAMETER;
  RegistryStore store = Load();
  if (path == kClassesRoot) store.CreateKey(path);
  if (!store.HasKey(path)) return mdlAPI::ERROR_KEY_DELETED;
  StoredValue value{AnsiToUtf8(valueName), type, {}};
  if (byteCount > 0)
    value.data.assign(static_cast<const char*>(data), static_cast<std::size_t>(byteCount));
  const bool classes = IsUnderClassesRoot(path);
  const std::vector<ShellFileType> before =
      classes ? FileTypesWithOpenCommand(store) : std::vector<ShellFileType>();
  const bool changed = store.SetValue(path, std::move(value));
  if (changed && !Save(store)) return mdlAPI::ERROR_ACCESS_DENIED;
  if (!classes) return mdlAPI::ERROR_SUCCESS;
  // The mirror follows the file types, not every value: writing a value again or one
  // that the shell never sees leaves a whole mirror alone, while a mirror that a killed
  // start left unfinished is completed by the next registration's writes, once a process.
  const std::vector<ShellFileType> types = FileTypesWithOpenCommand(store);
  const bool whole = ShellMirrorIsWhole(types, settings_.folders);
  if ((changed && types != before) || (!whole && !mirrored_)) {
    MirrorIntoShell(types, settings_.folders, settings_.program, !whole);
    mirrored_ = !types.empty();
  }
  return mdlAPI::ERROR_SUCCESS;
}

std::int32_t PosixApi::GetDriveTypeA(const std::string& rootPathName) {
  const std::string root = Canonical(ToHostPath(AnsiToUtf8(rootPathName)));
  if (root.empty()) return mdlAPI::DRIVE_NO_ROOT_DIR;
  const std::string programFolder = Canonical(settings_.programFolder);
  return HostDriveType(IsInside(programFolder, root) ? programFolder : root);
}

std::unique_ptr<mdlAPI::Api> MakeSystemApi() {
  return std::make_unique<PosixApi>(PosixApiSettings::FromEnvironment());
}

}  // namespace vistrama
