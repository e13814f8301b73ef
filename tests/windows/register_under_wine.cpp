// Registers the index file type into the Windows registry with the real registry calls,
// then reads every value back through the merged classes view and checks its type, its
// bytes and its byte count, and that the keys are the user's own, not the machine's.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ansi_decoder.h"
#include "platform/code_page.h"
#include "register_with_system_api.h"

namespace {

int failures = 0;

void Check(bool passed, const std::string& what) {
  std::printf("%s %s\n", passed ? "ok  " : "FAIL", what.c_str());
  if (!passed) ++failures;
}

std::string Hex(const std::string& bytes) {
  std::string hex;
  char digits[4];
  for (const char c : bytes) {
    std::snprintf(digits, sizeof digits, "%02X ", static_cast<unsigned char>(c));
    hex += digits;
  }
  return hex;
}

struct ExpectedValue {
  std::string key;
  std::string name;
  DWORD type;
  std::string data;  // every byte, the terminating NUL of a text included
};

bool KeyExists(const char* key, HKEY root = HKEY_CLASSES_ROOT) {
  HKEY handle = nullptr;
  if (RegOpenKeyExA(root, key, 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
  RegCloseKey(handle);
  return true;
}

void CheckValue(const ExpectedValue& expected) {
  const std::string what =
      "HKCR\\" + expected.key + " [" + (expected.name.empty() ? "default" : expected.name) + "]";
  HKEY handle = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, expected.key.c_str(), 0, KEY_READ, &handle) !=
      ERROR_SUCCESS) {
    Check(false, what + ": key missing");
    return;
  }
  DWORD type = 0;
  DWORD size = 0;
  RegQueryValueExA(handle, expected.name.c_str(), nullptr, &type, nullptr, &size);
  std::string data(size, '\0');
  const LONG status = RegQueryValueExA(handle, expected.name.c_str(), nullptr, &type,
                                       reinterpret_cast<BYTE*>(data.data()), &size);
  RegCloseKey(handle);
  data.resize(size);
  Check(status == ERROR_SUCCESS && type == expected.type && data == expected.data,
        what + ": type " + std::to_string(type) + ", " + std::to_string(size) + " bytes " +
            Hex(data) + "(expected type " + std::to_string(expected.type) + ", " +
            std::to_string(expected.data.size()) + " bytes " + Hex(expected.data) + ")");
}

// The description in the system's ANSI code page, as the code page renders it.
std::string AnsiDescription() {
  const wchar_t* description = L"Vistrama\u7D22\u5F15\u6A94";
  char bytes[64] = {};
  const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, description, -1, bytes,
                                         sizeof bytes, "?", nullptr);
  return std::string(bytes, length > 0 ? static_cast<std::size_t>(length) : 0);
}

// The conversions of the ANSI code page, in code page 950.
void CheckCodePage950() {
  const std::string utf8 = "Vistrama\xE7\xB4\xA2\xE5\xBC\x95\xE6\xAA\x94";  // Vistrama索引檔
  const std::string ansi = "Vistrama\xAF\xC1\xA4\xDE\xC0\xC9";
  Check(vistrama::Utf8ToAnsi(utf8) == ansi, "UTF-8 to code page 950");
  Check(vistrama::AnsiToUtf8(ansi) == utf8, "code page 950 to UTF-8");
  Check(vistrama::Utf8ToAnsi("caf\xC3\xA9") == "caf?", "a character outside the code page is ?");
  vistrama::AnsiDecoder decoder;
  std::string decoded;
  decoder.Decode("Vistrama\xAF", decoded);
  decoder.Decode("\xC1\xA4\xDE\xC0\xC9", decoded);
  decoder.Decode("\xAF,", decoded);
  decoder.Decode("\xC0", decoded);
  decoder.Finish(decoded);
  Check(decoded == utf8 + "\xEF\xBF\xBD,\xEF\xBF\xBD",
        "pieces that split characters decode whole; stray lead bytes become U+FFFD");
}

void RemoveRegistration() {
  for (const HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    RegDeleteTreeA(root, "Software\\Classes\\.vtm");
    RegDeleteTreeA(root, "Software\\Classes\\VistramaIndexFile");
  }
}

// Registering writes into the user's classes, which a user without administrator rights
// may write. Wine's classes root does not show them, so there the machine's get the same
// keys, for Wine's shell.
void CheckKeysAreTheUsers() {
  for (const char* key : {"Software\\Classes\\.vtm", "Software\\Classes\\VistramaIndexFile",
                          "Software\\Classes\\VistramaIndexFile\\shell\\open\\command"}) {
    Check(KeyExists(key, HKEY_CURRENT_USER), std::string("HKCU\\") + key + " exists");
  }
}

std::wstring Wide(const std::string& utf8) {
  std::wstring wide(utf8.size() + 1, L'\0');
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), static_cast<int>(wide.size()));
  wide.resize(length > 0 ? static_cast<std::size_t>(length - 1) : 0);
  return wide;
}

// The registry's own text of a key's default value, through the merged view.
std::wstring DefaultText(const std::string& key) {
  wchar_t text[1024] = {};
  DWORD size = sizeof text;
  if (RegGetValueW(HKEY_CLASSES_ROOT, Wide(key).c_str(), nullptr, RRF_RT_REG_SZ, nullptr, text,
                   &size) != ERROR_SUCCESS) {
    return L"(missing)";
  }
  return text;
}

// A folder with a Vistrama.exe in it, as registration finds an installed program.
std::string ProgramFolder(const std::string& utf8) {
  const std::wstring folder = Wide(utf8);
  std::size_t slash = folder.find(L'\\', 3);
  while (slash != std::wstring::npos) {
    CreateDirectoryW(folder.substr(0, slash).c_str(), nullptr);
    slash = folder.find(L'\\', slash + 1);
  }
  CreateDirectoryW(folder.c_str(), nullptr);
  const HANDLE file = CreateFileW((folder + L"\\Vistrama.exe").c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  CloseHandle(file);
  return utf8;
}

void RemoveProgram(const std::string& folder) {
  DeleteFileW((Wide(folder) + L"\\Vistrama.exe").c_str());
}

std::wstring OpenCommandOf(const std::string& folder) {
  return L"\"" + Wide(folder) + L"\\Vistrama.exe\" \"%1\"";
}

void SetMachineText(const char* key, const char* text) {
  HKEY handle = nullptr;
  RegCreateKeyA(HKEY_LOCAL_MACHINE, (std::string("Software\\Classes\\") + key).c_str(), &handle);
  RegSetValueExA(handle, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                 static_cast<DWORD>(std::strlen(text) + 1));
  RegCloseKey(handle);
}

// A type that the machine registered for every user is respected while it opens a
// program: the user gets no registration of their own over it. One whose program is gone
// opens nothing, and the user's registration goes over it.
void CheckMachineRegistration(const std::string& folder) {
  RemoveRegistration();
  SetMachineText(".vtm", "OtherShow");
  SetMachineText("OtherShow\\shell\\open\\command", "C:\\windows\\notepad.exe %1");
  SetMachineText("OtherShow\\DefaultIcon", "C:\\windows\\notepad.exe,0");
  vistrama::testing::RegisterWithSystemApi(folder);
  Check(!KeyExists("Software\\Classes\\.vtm", HKEY_CURRENT_USER) &&
            !KeyExists("Software\\Classes\\VistramaIndexFile", HKEY_CURRENT_USER),
        "a machine-wide registration is kept, with nothing of the user's over it");
  SetMachineText("OtherShow\\shell\\open\\command", "\"C:\\Gone\\Other Show.exe\" \"%1\"");
  vistrama::testing::RegisterWithSystemApi(folder);
  Check(KeyExists("Software\\Classes\\.vtm", HKEY_CURRENT_USER) &&
            DefaultText(".vtm") == L"VistramaIndexFile" &&
            DefaultText("VistramaIndexFile\\shell\\open\\command") == OpenCommandOf(folder),
        "a machine-wide registration of a program that is gone is registered over");
  RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Classes\\OtherShow");
  RemoveRegistration();
}

// A start killed between the steps of registration, or a program moved or deleted since
// it registered: the next start writes the whole registration for itself.
void CheckRepairs(const std::string& folder) {
  const std::string moved = ProgramFolder("C:\\scratch\\Moved");
  const std::vector<std::string> killedAfter = {"VistramaIndexFile", "VistramaIndexFile\\shell",
                                                "VistramaIndexFile\\DefaultIcon"};
  for (const std::string& missing : killedAfter) {
    RemoveRegistration();
    vistrama::testing::RegisterWithSystemApi(folder);
    for (const HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
      RegDeleteTreeA(root, ("Software\\Classes\\" + missing).c_str());
    }
    vistrama::testing::RegisterWithSystemApi(moved);
    Check(DefaultText("VistramaIndexFile\\shell\\open\\command") == OpenCommandOf(moved) &&
              DefaultText("VistramaIndexFile\\DefaultIcon") == Wide(moved + "\\Vistrama.exe,0"),
          "a registration without " + missing + " is written again whole");
  }
  RemoveRegistration();
  const std::string gone = ProgramFolder("C:\\scratch\\Downloads\\Vistrama");
  vistrama::testing::RegisterWithSystemApi(gone);
  RemoveProgram(gone);
  vistrama::testing::RegisterWithSystemApi(moved);
  Check(DefaultText("VistramaIndexFile\\shell\\open\\command") == OpenCommandOf(moved),
        "a program moved away from where it registered registers its new folder");
  RemoveRegistration();
}

// A folder named outside the ANSI code page still names the program: the keys are written
// in the registry's own Unicode.
void CheckFolderOutsideCodePage() {
  RemoveRegistration();
  const std::string folder = ProgramFolder(
      "C:\\scratch\\\xE5\x86\x99\xE7\x9C\x9F \xE3\x83\x84\xE3\x82\xA2\xE3\x83\xBC\\Vistrama");
  vistrama::testing::RegisterWithSystemApi(folder);
  Check(DefaultText("VistramaIndexFile\\shell\\open\\command") == OpenCommandOf(folder),
        "the open command of a folder named in Japanese holds its name");
  Check(DefaultText("VistramaIndexFile") == L"Vistrama\u7D22\u5F15\u6A94",
        "the description is the program's own text");
  RemoveRegistration();
}

}  // namespace

int main() {
  RemoveRegistration();

  // A drive that does not exist is no fixed disk: nothing is written.
  Check(GetDriveTypeA("Q:\\") != DRIVE_FIXED, "Q:\\ is no fixed disk");
  vistrama::testing::RegisterWithSystemApi("Q:\\Shows");
  Check(!KeyExists(".vtm") && !KeyExists("VistramaIndexFile"), "nothing written from Q:\\Shows");

  Check(GetDriveTypeA("C:\\") == DRIVE_FIXED, "C:\\ is a fixed disk");
  const std::string shows = ProgramFolder("C:\\scratch\\Shows");
  vistrama::testing::RegisterWithSystemApi(shows);

  const std::string description = AnsiDescription();
  const UINT codePage = GetACP();
  std::printf("ANSI code page %u\n", codePage);
  // The runner names the code page it set up through the locale, when it could.
  if (const char* wanted = std::getenv("VISTRAMA_EXPECT_CODE_PAGE")) {
    Check(std::to_string(codePage) == wanted, std::string("the code page is ") + wanted);
  }
  if (codePage == 950) {
    CheckCodePage950();
    Check(description == std::string("Vistrama\xAF\xC1\xA4\xDE\xC0\xC9", 15),
          "the description takes 15 bytes in code page 950");
  }
  const std::string type = "VistramaIndexFile";
  const std::string command = "\"" + shows + "\\Vistrama.exe\" \"%1\"";
  const std::string icon = shows + "\\Vistrama.exe,0";
  const std::vector<ExpectedValue> expected = {
      {".vtm", "", REG_SZ, std::string("VistramaIndexFile", 18)},
      {type, "", REG_SZ, description},
      {type, "EditFlags", REG_BINARY, std::string(4, '\0')},
      {type + "\\shell\\open\\command", "", REG_SZ, command + '\0'},
      {type + "\\DefaultIcon", "", REG_SZ, icon + '\0'},
  };
  for (const ExpectedValue& value : expected) CheckValue(value);
  CheckKeysAreTheUsers();

  // Registered already, and its program is there: a program elsewhere changes nothing.
  vistrama::testing::RegisterWithSystemApi(ProgramFolder("C:\\scratch\\Elsewhere"));
  for (const ExpectedValue& value : expected) CheckValue(value);

  RemoveRegistration();
  vistrama::testing::RegisterWithSystemApi("C:\\");
  CheckValue({type + "\\shell\\open\\command", "", REG_SZ,
              std::string("\"C:\\Vistrama.exe\" \"%1\"", 23)});
  CheckValue({type + "\\DefaultIcon", "", REG_SZ, std::string("C:\\Vistrama.exe,0", 18)});
  CheckMachineRegistration(shows);
  CheckRepairs(shows);
  CheckFolderOutsideCodePage();

  std::printf("%s\n", failures == 0 ? "all passed" : "FAILED");
  return failures == 0 ? 0 : 1;
}
