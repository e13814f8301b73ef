#include "system/freedesktop/shell_mirror.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <utility>

#include "artwork/program_icon.h"
#include "platform/code_page.h"
#include "runtime/utf8_validator.h"
#include "system/freedesktop/desktop_entry.h"
#include "system/freedesktop/mime_apps_list.h"
#include "system/mdl_api.h"
#include "system/posix/run_program.h"
#include "system/posix/whole_files.h"

namespace vistrama {
namespace {

constexpr std::string_view kClassesRoot = "HKEY_CLASSES_ROOT";
constexpr std::string_view kIconName = "vistrama";

// A text value's characters: its bytes up to the first NUL, from the ANSI code page.
std::string TextOf(const StoredValue* value) {
  if (value == nullptr || (value->type != mdlAPI::REG_SZ && value->type != mdlAPI::REG_EXPAND_SZ))
    return {};
  return AnsiToUtf8(std::string_view(value->data).substr(0, value->data.find('\0')));
}

std::string DefaultText(const RegistryStore& store, const std::string& path) {
  return TextOf(store.FindValue(path, ""));
}

// Letters, digits and the few marks that MIME types and desktop file names both allow.
std::string NameOf(const ShellFileType& type) {
  std::string name;
  for (const char c : type.name) {
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    const bool allowed = (lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9') ||
                         lower == '.' || lower == '-';
    name += allowed ? lower : '-';
  }
  return name;
}

std::string XmlEscaped(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::string MimePackage(const ShellFileType& type) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
      "  <mime-type type=\"" +
      MimeTypeOf(type) +
      "\">\n"
      "    <comment>" +
      XmlEscaped(type.description) +
      "</comment>\n"
      "    <icon name=\"" +
      std::string(kIconName) + "\"/>\n";
  for (const std::string& extension : type.extensions) {
    xml += "    <glob pattern=\"*" + XmlEscaped(extension) + "\"/>\n";
  }
  return xml + "  </mime-type>\n</mime-info>\n";
}

std::string DesktopEntry(const ShellFileType& type, const std::string& program) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Vistrama\n"
         "Comment=" +
         DesktopString(type.description) +
         "\n"
         "Exec=" +
         DesktopExec(program) +
         "\n"
         "Icon=" +
         std::string(kIconName) +
         "\n"
         "MimeType=" +
         MimeTypeOf(type) +
         ";\n"
         "NoDisplay=true\n"
         "Terminal=false\n";
}

bool Update(const std::string& path, std::string_view content) {
  return UpdateWholeFile(path, content) == FileUpdate::Written;
}

std::string IconFolder(const std::string& dataHome, int size) {
  return dataHome + "/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
}

void UpdateIcons(const std::string& dataHome) {
  for (const int size : kProgramIconSides) {
    Update(IconFolder(dataHome, size) + "/" + std::string(kIconName) + ".png",
           ProgramIconPng(size));
  }
}

// The path that the desktop entry names the program by. GLib looks for an Exec line's
// program before it turns %% into %, so it never finds a program whose path holds a
// percent sign; and a path that is not UTF-8 cannot stand in a desktop entry at all.
// Such a program is named through a symbolic link in the user's data folder; nothing
// when even that path cannot be written.
std::string DesktopProgram(const std::string& program, const std::string& dataHome) {
  const auto writable = [](const std::string& path) {
    return path.find('%') == std::string::npos && IsValidUtf8(path);
  };
  if (writable(program)) return program;
  const std::string link = dataHome + "/vistrama/vistrama";
  return writable(link) && ReplaceLink(link, program) ? link : std::string();
}

bool NamesExistingProgram(const std::string& desktopEntry) {
  const std::optional<std::string> entry = ReadWholeFile(desktopEntry);
  const std::optional<std::string> program = entry ? DesktopExecProgram(*entry) : std::nullopt;
  if (!program) return false;
  struct stat status {};
  return ::stat(program->c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         ::access(program->c_str(), X_OK) == 0;
}

// Whether a command line begins with a program: a quoted path with its closing quote,
// or a word.
bool NamesAProgram(std::string_view command) {
  const std::size_t start = command.find_first_not_of(" \t");
  if (start == std::string_view::npos) return false;
  command.remove_prefix(start);
  if (!command.starts_with('"')) return true;
  const std::size_t close = command.find('"', 1);
  return close != std::string_view::npos && close > 1;
}

}  // namespace

std::string MimeTypeOf(const ShellFileType& type) {
  return "application/x-" + NameOf(type);
}

std::string DesktopIdOf(const ShellFileType& type) {
  return "vistrama-" + NameOf(type) + ".desktop";
}

std::vector<ShellFileType> FileTypesWithOpenCommand(const RegistryStore& store) {
  std::vector<ShellFileType> types;
  const std::string root(kClassesRoot);
  for (const std::string& extension : store.SubKeyNames(root)) {
    if (!extension.starts_with('.')) continue;
    const std::string name = DefaultText(store, root + "\\" + extension);
    const std::string typeKey = root + "\\" + name;
    if (name.empty() || !store.HasKey(typeKey)) continue;
    if (DefaultText(store, typeKey + "\\shell\\open\\command").empty()) continue;
    const auto known = std::ranges::find_if(
        types, [&name](const ShellFileType& type) { return SameRegistryName(type.name, name); });
    if (known != types.end()) {
      known->extensions.push_back(extension);
      continue;
    }
    const std::string description = DefaultText(store, typeKey);
    types.push_back({name, {extension}, description.empty() ? name : description});
  }
  return types;
}

bool FileTypeIsComplete(const RegistryStore& store, const std::string& extension) {
  const std::string name = DefaultText(store, std::string(kClassesRoot) + "\\" + extension);
  if (name.empty()) return false;
  const std::string typeKey = std::string(kClassesRoot) + "\\" + name;
  return NamesAProgram(DefaultText(store, typeKey + "\\shell\\open\\command")) &&
         !DefaultText(store, typeKey + "\\DefaultIcon").empty();
}

bool ShellMirrorIsWhole(const std::vector<ShellFileType>& types, const UserFolders& folders) {
  return std::ranges::all_of(types, [&folders](const ShellFileType& type) {
    return NamesExistingProgram(folders.dataHome + "/applications/" + DesktopIdOf(type));
  });
}

void RemoveMirrorLeftovers(const UserFolders& folders) {
  const std::string prefix = std::string(kIconName);
  for (const int size : kProgramIconSides) {
    RemoveLeftoverTemporaries(IconFolder(folders.dataHome, size), prefix);
  }
  RemoveLeftoverTemporaries(folders.dataHome + "/mime/packages", prefix + "-");
  RemoveLeftoverTemporaries(folders.dataHome + "/applications", prefix + "-");
  RemoveLeftoverTemporaries(folders.dataHome + "/vistrama", prefix);
  const std::filesystem::path list = LinkTarget(folders.configHome + "/mimeapps.list");
  RemoveLeftoverTemporaries(list.parent_path().string(), list.filename().string());
}

// The desktop entries come last, once the mime database and the defaults are written:
// a process killed before them leaves a mirror that is not whole, which the next start
// writes again, while the entries of a whole mirror vouch for everything before them.
void MirrorIntoShell(const std::vector<ShellFileType>& types, const UserFolders& folders,
                     const std::string& program, bool refreshDatabases) {
  if (types.empty() || program.empty()) return;
  const std::string desktopProgram = DesktopProgram(program, folders.dataHome);
  if (desktopProgram.empty()) return;
  bool mimeChanged = refreshDatabases;
  bool desktopChanged = refreshDatabases;
  std::vector<DefaultApplication> defaults;
  UpdateIcons(folders.dataHome);
  for (const ShellFileType& type : types) {
    const std::string name = "vistrama-" + NameOf(type);
    mimeChanged |= Update(folders.dataHome + "/mime/packages/" + name + ".xml", MimePackage(type));
    defaults.emplace_back(MimeTypeOf(type), DesktopIdOf(type));
  }
  if (mimeChanged) RunProgram({"update-mime-database", folders.dataHome + "/mime"});
  SetDefaultApplications(folders.configHome + "/mimeapps.list", defaults);
  for (const ShellFileType& type : types) {
    desktopChanged |= Update(folders.dataHome + "/applications/" + DesktopIdOf(type),
                             DesktopEntry(type, desktopProgram));
  }
  if (desktopChanged) {
    RunProgram({"update-desktop-database", folders.dataHome + "/applications"});
  }
}

}  // namespace vistrama
