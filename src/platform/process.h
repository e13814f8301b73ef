#pragma once

#include <string>

namespace vistrama {

// Exit statuses of the process. The show's own end is a normal exit; a failure that
// reached the standard error message, a refused index file and a single-instance lock
// that could not be had safely exit non-zero so that scripts can tell them apart.
enum class ExitStatus : int {
  Normal = 0,
  UnhandledFailure = 1,
  IndexFileRefused = 2,
  LockUnavailable = 3,
};

// Facts about the running process, in the Windows view of paths that the show works
// with (drive letters and backslashes).
class Process {
 public:
  virtual ~Process() = default;

  // Whether another copy of the program is running now. The first call takes the
  // single-instance lock when it is free; the lock lasts as long as this process.
  virtual bool AnotherCopyRunning() = 0;

  // The folder that holds the executable; it ends in a backslash only for a drive's
  // root folder ("C:\Shows", "C:\").
  virtual std::string ProgramFolder() = 0;

  // Everything on the command line after the program's own name ("" when none).
  virtual std::string CommandLineArgument() = 0;

  // Ends the process at once: nothing after the call runs, no further event is
  // handled, windows disappear and open files are closed.
  [[noreturn]] virtual void EndProgram(ExitStatus status) = 0;
};

}  // namespace vistrama
