#include "show/register_file_type.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/code_page.h"
#include "runtime/text.h"
#include "system/mdl_api.h"

namespace vistrama {
namespace {

using mdlAPI::HKEY;

// One value as the registry receives it: ANSI name, type and the exact bytes.
struct RegistryValue {
  std::string name;
  std::int32_t type;
  std::string data;
};

struct RegistryKey {
  std::string path;
  std::vector<RegistryValue> values;
};

// The text in the form that the system's registry calls take.
class RegistryText {
 public:
  explicit RegistryText(const mdlAPI::Api& api) : utf8_(api.TakesUtf8()) {}

  std::string operator()(std::string_view utf8) const {
    return utf8_ ? std::string(utf8) : Utf8ToAnsi(utf8);
  }

 private:
  bool utf8_;
};

// A REG_SZ value carries its terminating NUL, and the byte count includes it.
RegistryValue TextValue(const RegistryText& text, std::string_view name, std::string_view utf8) {
  std::string data = text(utf8);
  data.push_back('\0');
  return {text(name), mdlAPI::REG_SZ, std::move(data)};
}

RegistryValue BinaryValue(const RegistryText& text, std::string_view name, std::string bytes) {
  return {text(name), mdlAPI::REG_BINARY, std::move(bytes)};
}

// The executable's path in the program's folder, joined by exactly one backslash.
std::string ProgramPath(const std::string& folder) {
  const std::string_view separator = LastChar(folder) == "\\" ? "" : "\\";
  return folder + std::string(separator) + "Vistrama.exe";
}

std::vector<RegistryKey> FileTypeEntries(const RegistryText& text,
                                         const std::string& programFolder) {
  const std::string program = ProgramPath(programFolder);
  // The program's path stands in quotes so that a folder with blanks in its name cannot
  // make the shell start a different program.
  const std::string openCommand = "\"" + program + "\" \"%1\"";
  return {
      {".vtm", {TextValue(text, "", "VistramaIndexFile")}},
      {"VistramaIndexFile",
       {TextValue(text, "", "Vistrama索引檔"),
        BinaryValue(text, "EditFlags", std::string(4, '\0'))}},
      {"VistramaIndexFile\\shell\\open\\command", {TextValue(text, "", openCommand)}},
      {"VistramaIndexFile\\DefaultIcon", {TextValue(text, "", program + ",0")}},
  };
}

// Creates the key and writes its values through the handle of that creation. The
// results of the writes are not examined; a key that could not be created gets none of
// its values, so no value lands in the key of an earlier step.
void WriteKey(mdlAPI::Api& api, const RegistryText& text, HKEY& handle, const RegistryKey& key) {
  if (api.RegCreateKeyA(mdlAPI::HKEY_CLASSES_ROOT, text(key.path), handle) !=
      mdlAPI::ERROR_SUCCESS) {
    return;
  }
  for (const RegistryValue& value : key.values) {
    api.RegSetValueExA(handle, value.name, 0, value.type, value.data.data(),
                       static_cast<std::int32_t>(value.data.size()));
  }
}

}  // namespace

void RegisterFileType(Show& show) {
  mdlAPI::Api& api = show.Services.api;
  const RegistryText text(api);
  HKEY handle = 0;
  if (api.RegOpenKeyA(mdlAPI::HKEY_CLASSES_ROOT, text(".vtm"), handle) == mdlAPI::ERROR_SUCCESS) {
    return;
  }
  const std::string folder = show.Services.process.ProgramFolder();
  if (api.GetDriveTypeA(text(FirstChars(folder, 3))) != mdlAPI::DRIVE_FIXED) return;
  for (const RegistryKey& key : FileTypeEntries(text, folder)) WriteKey(api, text, handle, key);
}

}  // namespace vistrama
