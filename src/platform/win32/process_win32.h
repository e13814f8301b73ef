#pragma once

#include <string>

#include "platform/process.h"

namespace vistrama {

// The process facts as Windows gives them. One copy runs per session: the copy that
// created the named mutex "Local\Vistrama.SingleInstance" runs, and Windows drops the
// mutex when the process ends, however it ends.
class Win32Process final : public Process {
 public:
  Win32Process() = default;
  ~Win32Process() override;
  Win32Process(const Win32Process&) = delete;
  Win32Process& operator=(const Win32Process&) = delete;

  bool AnotherCopyRunning() override;
  std::string ProgramFolder() override;
  std::string CommandLineArgument() override;
  [[noreturn]] void EndProgram(ExitStatus status) override;

 private:
  void* mutex_ = nullptr;  // held once this copy runs as the only one
};

// Everything after the program's name on a command line, as Windows cuts it: a name in
// double quotes ends at the closing quote, any other at the first blank or tab; the
// blanks and tabs after the name are not part of the argument.
std::wstring ArgumentOf(std::wstring_view commandLine);

// The folder of an executable's full path; it keeps its backslash only for a drive's
// root folder ("C:\Shows\Vistrama.exe" is "C:\Shows", "C:\Vistrama.exe" is "C:\").
std::wstring FolderOf(std::wstring_view executablePath);

}  // namespace vistrama
