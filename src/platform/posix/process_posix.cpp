#include "platform/posix/process_posix.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/host_paths.h"
#include "platform/posix/executable_folder.h"

namespace vistrama {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// A folder path without slashes at its end, except for the root folder itself.
std::string WithoutTrailingSlashes(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// Everything after the program's name, the arguments joined by blanks as on a Windows
// command line; an absolute host path is presented in the Windows view.
std::string ArgumentText(const std::vector<std::string>& arguments, PresentedPaths& presented) {
  std::string line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) line += ' ';
    line += arguments[i];
  }
  return line.starts_with('/') ? presented.Present(line) : line;
}

// Why `folder` is not private to this user, or "" when it is.
std::string NotPrivate(const std::string& folder) {
  struct stat status {};
  if (lstat(folder.c_str(), &status) != 0) return std::strerror(errno);
  if (S_ISLNK(status.st_mode)) return "it is a symbolic link";
  if (!S_ISDIR(status.st_mode)) return "it is no folder";
  if (status.st_uid != geteuid()) return "it belongs to another user";
  if ((status.st_mode & 077) != 0) return "others may write or read in it";
  return "";
}

}  // namespace

PosixProcess::PosixProcess(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) arguments_.emplace_back(argv[i]);
  argument_ = ArgumentText(arguments_, presented_);
  if (arguments_.empty()) argument_ = InstalledSampleShow();
}

// An installed program lives in a bin folder, where no Index.vtm belongs: started without
// an argument, it shows the sample show installed beside it in share/vistrama, unless
// an Index.vtm stands in its own folder after all.
std::string PosixProcess::InstalledSampleShow() {
  const std::filesystem::path folder = HostExecutableFolder();
  std::error_code error;
  if (std::filesystem::exists(folder / "Index.vtm", error)) return "";
  const std::filesystem::path sample = (folder / "../share/vistrama/Index.vtm").lexically_normal();
  if (!std::filesystem::is_regular_file(sample, error)) return "";
  return presented_.Present(sample.string());
}

PosixProcess::~PosixProcess() {
  if (lockFile_ >= 0) close(lockFile_);
}

void PosixProcess::RefuseLock(const std::string& why) {
  std::fprintf(stderr, "vistrama: cannot take the single-instance lock: %s\n", why.c_str());
  EndProgram(ExitStatus::LockUnavailable);
}

std::string PosixProcess::LockFilePath() {
  if (std::string path = Environment("VISTRAMA_LOCK_FILE"); !path.empty()) return path;
  std::string folder = Environment("XDG_RUNTIME_DIR");
  if (!folder.starts_with('/')) {
    std::string temporary = Environment("TMPDIR");
    if (!temporary.starts_with('/')) temporary = "/tmp";
    folder = WithoutTrailingSlashes(temporary) + "/vistrama-" + std::to_string(geteuid());
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      RefuseLock("cannot make the folder " + folder + ": " + std::strerror(errno));
    }
  }
  if (const std::string why = NotPrivate(folder); !why.empty()) {
    RefuseLock(folder + " is no private folder: " + why);
  }
  return folder + "/vistrama.lock";
}

bool PosixProcess::AnotherCopyRunning() {
  if (lockFile_ >= 0) return false;
  const std::string path = LockFilePath();
  // O_NOFOLLOW: a symbolic link planted at the lock file's name must not make this
  // program create or lock a file of someone else's choice.
  const int file =
      open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0600);
  if (file < 0) RefuseLock("cannot open " + path + ": " + std::strerror(errno));
  struct stat status {};
  if (fstat(file, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != geteuid()) {
    close(file);
    RefuseLock(path + " is no file of this user");
  }
  if (flock(file, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(file);
    if (error == EWOULDBLOCK) return true;
    RefuseLock("cannot lock " + path + ": " + std::strerror(error));
  }
  lockFile_ = file;
  return false;
}

std::string PosixProcess::ProgramFolder() {
  return presented_.Present(WithoutTrailingSlashes(HostExecutableFolder()));
}

std::string PosixProcess::CommandLineArgument() {
  return argument_;
}

void PosixProcess::EndProgram(ExitStatus status) {
  std::fflush(nullptr);
  _exit(static_cast<int>(status));
}

}  // namespace vistrama
