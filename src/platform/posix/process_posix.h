#pragma once

#include <string>
#include <vector>

#include "platform/common/presented_paths.h"
#include "platform/process.h"

namespace vistrama {

// The process facts of a POSIX system, with paths in the Windows view (host_paths.h).
//
// An absolute host path on the command line, and the program's folder, are presented in
// that view and remembered (Presented()), so that the files they name are the files that
// open.
//
// One copy runs per user: the copy that holds an exclusive lock on the file vistrama.lock
// in a folder private to the user runs, and the kernel drops the lock when the process
// ends, however it ends. The folder is $XDG_RUNTIME_DIR, or else vistrama-<uid> in $TMPDIR
// (or /tmp), made on first use. A private folder is one that belongs to the user, is no
// symbolic link and is closed to everyone else; the lock file must belong to the user too.
// When the lock cannot be had that way, the program says why in one line on standard
// error and ends with ExitStatus::LockUnavailable: neither would another user's file stop
// every start unseen, nor would two copies run unseen.
// VISTRAMA_LOCK_FILE names another lock file and VISTRAMA_PROGRAM_FOLDER another program
// folder (a host path), for tests.
class PosixProcess final : public Process {
 public:
  PosixProcess(int argc, char** argv);
  ~PosixProcess() override;
  PosixProcess(const PosixProcess&) = delete;
  PosixProcess& operator=(const PosixProcess&) = delete;

  bool AnotherCopyRunning() override;
  std::string ProgramFolder() override;
  std::string CommandLineArgument() override;
  [[noreturn]] void EndProgram(ExitStatus status) override;

  // The arguments as the command line gave them, the program's name left out.
  const std::vector<std::string>& Arguments() const { return arguments_; }
  const PresentedPaths& Presented() const { return presented_; }

 private:
  [[noreturn]] void RefuseLock(const std::string& why);
  std::string LockFilePath();
  std::string InstalledSampleShow();

  std::vector<std::string> arguments_;
  PresentedPaths presented_;
  std::string argument_;  // the command-line argument in the Windows view
  int lockFile_ = -1;     // open and locked once this copy holds the lock
};

}  // namespace vistrama
