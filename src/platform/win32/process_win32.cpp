#include "platform/win32/process_win32.h"

#include <windows.h>

#include <cstdio>

#include "platform/win32/wide_text.h"

namespace vistrama {
namespace {

constexpr const wchar_t* kMutexName = L"Local\\Vistrama.SingleInstance";

bool IsBlank(wchar_t c) {
  return c == L' ' || c == L'\t';
}

// GetModuleFileNameW cuts a path that does not fit; ask again with more room.
std::wstring ExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace

Win32Process::~Win32Process() {
  if (mutex_ != nullptr) CloseHandle(mutex_);
}

bool Win32Process::AnotherCopyRunning() {
  if (mutex_ != nullptr) return false;
  HANDLE mutex = CreateMutexW(nullptr, FALSE, kMutexName);
  if (mutex == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return true;
  }
  mutex_ = mutex;
  return false;
}

std::string Win32Process::ProgramFolder() {
  return FromWide(FolderOf(ExecutablePath()));
}

std::string Win32Process::CommandLineArgument() {
  return FromWide(ArgumentOf(GetCommandLineW()));
}

// As _exit on POSIX: the pictures being prepared on other threads are dropped where they
// are. ExitProcess would stop those threads anywhere, in a codec's lock among others, and
// then ask every library to detach, which could wait on that lock for ever.
void Win32Process::EndProgram(ExitStatus status) {
  std::fflush(nullptr);
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
}

std::wstring ArgumentOf(std::wstring_view commandLine) {
  std::size_t i = 0;
  if (!commandLine.empty() && commandLine[0] == L'"') {
    const std::size_t closing = commandLine.find(L'"', 1);
    i = closing == std::wstring_view::npos ? commandLine.size() : closing + 1;
  } else {
    while (i < commandLine.size() && !IsBlank(commandLine[i])) ++i;
  }
  while (i < commandLine.size() && IsBlank(commandLine[i])) ++i;
  return std::wstring(commandLine.substr(i));
}

std::wstring FolderOf(std::wstring_view executablePath) {
  const std::size_t last = executablePath.find_last_of(L"\\/");
  if (last == std::wstring_view::npos) return std::wstring(executablePath);
  const std::wstring_view folder = executablePath.substr(0, last);
  if (folder.size() == 2 && folder[1] == L':') return std::wstring(folder) + L"\\";
  return std::wstring(folder);
}

}  // namespace vistrama
