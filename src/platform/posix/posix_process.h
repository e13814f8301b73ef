#pragma once

#include <string>
#include <vector>

#include "platform/process.h"

namespace vistrama {

// The process facts of a POSIX system, with paths in the Windows view (host_paths.h).
//
// One copy runs per user: the copy that holds an exclusive lock on the file
// $XDG_RUNTIME_DIR/vistrama.lock (or /tmp/vistrama-<uid>.lock) runs, and the kernel drops
// the lock when the process ends, however it ends. VISTRAMA_LOCK_FILE names another lock
// file and VISTRAMA_PROGRAM_FOLDER another program folder (a host path), for tests.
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

 private:
  std::vector<std::string> arguments_;
  int lockFile_ = -1;  // open and locked once this copy holds the lock
};

}  // namespace vistrama
