// A test-only helper that runs inside Wine beside Vistrama.exe:
//   wine_probe windows        prints every visible top-level window, one a line:
//                             class, title and the texts of its child windows
//   wine_probe run LINE       starts a process with LINE as its exact command line
//   wine_probe open PATH      opens PATH as the shell does (ShellExecuteW, verb "open")
//   wine_probe target LINK    prints the path that the shortcut LINK (.lnk) starts
//   wine_probe version FILE   prints the version resource's strings of FILE, KEY=VALUE
//   wine_probe icons FILE     prints the sides of the images of FILE's first icon
// Texts come out as UTF-8.
#include <windows.h>

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <wrl/client.h>

#include <cwchar>
#include <string>

namespace {

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
  return text;
}

void Print(const std::string& text) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written,
            nullptr);
}

// A window's text with its line breaks shown as "\n", so that one window is one line.
// A tooltip tells the length of its text only by WM_GETTEXT itself.
std::wstring TextOf(HWND window) {
  std::wstring text(4096, L'\0');
  text.resize(static_cast<std::size_t>(
      SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
  std::wstring shown;
  for (const wchar_t c : text) {
    if (c == L'\r') continue;
    shown += c == L'\n' ? std::wstring(L"\\n") : std::wstring(1, c);
  }
  return shown;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

BOOL CALLBACK PrintChild(HWND child, LPARAM line) {
  if (!IsWindowVisible(child)) return TRUE;
  const std::wstring text = TextOf(child);
  if (!text.empty()) *reinterpret_cast<std::wstring*>(line) += L" | " + text;
  return TRUE;
}

BOOL CALLBACK PrintWindow(HWND window, LPARAM) {
  if (!IsWindowVisible(window)) return TRUE;
  RECT rect;
  GetWindowRect(window, &rect);
  std::wstring line = ClassOf(window) + L" | " + TextOf(window) + L" | " +
                      std::to_wstring(rect.left) + L"," + std::to_wstring(rect.top) + L"," +
                      std::to_wstring(rect.right - rect.left) + L"x" +
                      std::to_wstring(rect.bottom - rect.top);
  EnumChildWindows(window, &PrintChild, reinterpret_cast<LPARAM>(&line));
  Print(Utf8(line) + "\n");
  return TRUE;
}

int Run(const wchar_t* commandLine) {
  std::wstring line = commandLine;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return 1;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return 0;
}

int Open(const wchar_t* path) {
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", path, nullptr, nullptr, SW_SHOWNORMAL));
  return result > 32 ? 0 : 1;
}

int PrintTarget(const wchar_t* link) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  Microsoft::WRL::ComPtr<IShellLinkW> shortcut;
  Microsoft::WRL::ComPtr<IPersistFile> file;
  wchar_t target[MAX_PATH] = {};
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(&shortcut))) ||
      FAILED(shortcut.As(&file)) || FAILED(file->Load(link, STGM_READ)) ||
      FAILED(shortcut->GetPath(target, MAX_PATH, nullptr, 0))) {
    return 1;
  }
  Print(Utf8(target) + "\n");
  return 0;
}

// The strings of the version resource, in the first language it lists.
int PrintVersion(const wchar_t* file) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(file, &ignored);
  std::string block(size, '\0');
  struct Translation {
    WORD language;
    WORD codePage;
  }* translation = nullptr;
  UINT length = 0;
  if (size == 0 || !GetFileVersionInfoW(file, 0, size, block.data()) ||
      !VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                      reinterpret_cast<void**>(&translation), &length) ||
      length < sizeof *translation) {
    return 1;
  }
  wchar_t prefix[64];
  swprintf(prefix, 64, L"\\StringFileInfo\\%04x%04x\\", translation->language,
           translation->codePage);
  for (const wchar_t* key : {L"ProductName", L"ProductVersion", L"FileVersion", L"FileDescription",
                             L"CompanyName", L"LegalCopyright"}) {
    wchar_t* value = nullptr;
    if (VerQueryValueW(block.data(), (std::wstring(prefix) + key).c_str(),
                       reinterpret_cast<void**>(&value), &length) &&
        length > 0) {
      Print(Utf8(key) + "=" + Utf8(value) + "\n");
    }
  }
  return 0;
}

#pragma pack(push, 2)
struct IconGroupEntry {
  BYTE width, height, colours, reserved;
  WORD planes, bitCount;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

BOOL CALLBACK FirstIconGroup(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found) {
  *reinterpret_cast<LPWSTR*>(found) = name;
  return FALSE;
}

int PrintIconSides(const wchar_t* file) {
  const HMODULE module = LoadLibraryExW(file, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  LPWSTR name = nullptr;
  if (module == nullptr) return 1;
  // RT_GROUP_ICON, in its wide form whatever the build defines.
  EnumResourceNamesW(module, MAKEINTRESOURCEW(14), &FirstIconGroup,
                     reinterpret_cast<LONG_PTR>(&name));
  const HRSRC resource =
      name != nullptr ? FindResourceW(module, name, MAKEINTRESOURCEW(14)) : nullptr;
  const auto* group = resource != nullptr
                          ? static_cast<const BYTE*>(LockResource(LoadResource(module, resource)))
                          : nullptr;
  if (group == nullptr) return 1;
  const WORD count = *reinterpret_cast<const WORD*>(group + 4);
  const auto* entries = reinterpret_cast<const IconGroupEntry*>(group + 6);
  for (WORD i = 0; i < count; ++i) {
    Print(std::to_string(entries[i].width == 0 ? 256 : entries[i].width) + "\n");
  }
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring command = argc > 1 ? argv[1] : L"";
  if (command == L"windows") return EnumWindows(&PrintWindow, 0) ? 0 : 1;
  if (command == L"run" && argc == 3) return Run(argv[2]);
  if (command == L"open" && argc == 3) return Open(argv[2]);
  if (command == L"target" && argc == 3) return PrintTarget(argv[2]);
  if (command == L"version" && argc == 3) return PrintVersion(argv[2]);
  if (command == L"icons" && argc == 3) return PrintIconSides(argv[2]);
  Print(
      "usage: wine_probe windows | run COMMAND-LINE | open PATH | target LINK |\n"
      "       version FILE | icons FILE\n");
  return 2;
}
