// Registers the index file type into the Windows registry with the real registry calls,
// then reads every value back through the merged classes view and checks its type, its
// bytes and its byte count, and that the keys are the user's own, not the machine's.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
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

// A type that the machine registered for every user is respected: the user gets no
// registration of their own over it.
void CheckMachineRegistrationRespected() {
  RemoveRegistration();
  HKEY handle = nullptr;
  RegCreateKeyA(HKEY_LOCAL_MACHINE, "Software\\Classes\\.vtm", &handle);
  RegSetValueExA(handle, "", 0, REG_SZ, reinterpret_cast<const BYTE*>("Other"), 6);
  RegCloseKey(handle);
  vistrama::testing::RegisterWithSystemApi("C:\\Shows");
  Check(!KeyExists("Software\\Classes\\.vtm", HKEY_CURRENT_USER) &&
            !KeyExists("Software\\Classes\\VistramaIndexFile", HKEY_CURRENT_USER),
        "a machine-wide registration is kept, with nothing of the user's over it");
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
  vistrama::testing::RegisterWithSystemApi("C:\\Shows");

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
  const std::vector<ExpectedValue> expected = {
      {".vtm", "", REG_SZ, std::string("VistramaIndexFile", 18)},
      {type, "", REG_SZ, description},
      {type, "EditFlags", REG_BINARY, std::string(4, '\0')},
      {type + "\\shell\\open\\command", "", REG_SZ,
       std::string("\"C:\\Shows\\Vistrama.exe\" \"%1\"", 29)},
      {type + "\\DefaultIcon", "", REG_SZ, std::string("C:\\Shows\\Vistrama.exe,0", 24)},
  };
  for (const ExpectedValue& value : expected) CheckValue(value);
  CheckKeysAreTheUsers();

  // Registered already: a program elsewhere changes nothing.
  vistrama::testing::RegisterWithSystemApi("C:\\Elsewhere");
  for (const ExpectedValue& value : expected) CheckValue(value);

  RemoveRegistration();
  vistrama::testing::RegisterWithSystemApi("C:\\");
  CheckValue({type + "\\shell\\open\\command", "", REG_SZ,
              std::string("\"C:\\Vistrama.exe\" \"%1\"", 23)});
  CheckValue({type + "\\DefaultIcon", "", REG_SZ, std::string("C:\\Vistrama.exe,0", 18)});
  CheckMachineRegistrationRespected();

  std::printf("%s\n", failures == 0 ? "all passed" : "FAILED");
  return failures == 0 ? 0 : 1;
}
