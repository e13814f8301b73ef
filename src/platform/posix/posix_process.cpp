#include "platform/posix/posix_process.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/host_paths.h"
#include "platform/posix/executable_folder.h"

namespace vistrama {
namespace {

std::string LockFilePath() {
  if (const char* path = std::getenv("VISTRAMA_LOCK_FILE"); path != nullptr && *path != '\0') {
    return path;
  }
  if (const char* folder = std::getenv("XDG_RUNTIME_DIR"); folder != nullptr && *folder == '/') {
    return std::string(folder) + "/vistrama.lock";
  }
  return "/tmp/vistrama-" + std::to_string(getuid()) + ".lock";
}

// A folder path without slashes at its end, except for the root folder itself.
std::string WithoutTrailingSlashes(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace

PosixProcess::PosixProcess(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) arguments_.emplace_back(argv[i]);
}

PosixProcess::~PosixProcess() {
  if (lockFile_ >= 0) close(lockFile_);
}

bool PosixProcess::AnotherCopyRunning() {
  if (lockFile_ >= 0) return false;
  // O_NOFOLLOW: in a shared folder such as /tmp another user could plant a symbolic link
  // at the lock file's name to make this program create or lock a file of their choice.
  const int file =
      open(LockFilePath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
  if (file < 0) return false;  // no lock to be had: run rather than refuse to start
  if (flock(file, LOCK_EX | LOCK_NB) != 0) {
    close(file);
    return true;
  }
  lockFile_ = file;
  return false;
}

std::string PosixProcess::ProgramFolder() {
  return ToWindowsView(WithoutTrailingSlashes(HostExecutableFolder()));
}

std::string PosixProcess::CommandLineArgument() {
  std::string line;
  for (std::size_t i = 0; i < arguments_.size(); ++i) {
    if (i > 0) line += ' ';
    line += ToWindowsView(arguments_[i]);
  }
  return line;
}

void PosixProcess::EndProgram(ExitStatus status) {
  std::fflush(nullptr);
  _exit(static_cast<int>(status));
}

}  // namespace vistrama
