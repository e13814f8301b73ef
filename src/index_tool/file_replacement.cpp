#include "index_tool/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "index_tool/index_writer.h"
#include "index_tool/name_checks.h"

namespace vistrama::index_tool {
namespace {

namespace fs = std::filesystem;

// Enough for any sane chain; a loop of links ends here too.
constexpr int kMostLinks = 40;

std::string Cause() {
  return std::strerror(errno);
}

fs::path LinkTarget(const fs::path& path) {
  fs::path current = path;
  for (int links = 0; links < kMostLinks; ++links) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(current, error))) break;
    const fs::path target = fs::read_symlink(current, error);
    if (error) break;
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  return current;
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Writes all of `bytes`; false with errno set when the system refuses.
bool WriteAll(int file, std::string_view bytes, const FileCalls& calls) {
  while (!bytes.empty()) {
    const ssize_t written = calls.write(file, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return false;
    if (written == 0) {
      errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

[[noreturn]] void Fail(const std::string& path, const std::string& cause, bool kept) {
  throw IndexToolError(Printable(path) + ": cannot be written: " + cause +
                       (kept ? "; the file is left as it was" : ""));
}

void WriteInto(const std::string& path, std::string_view bytes, const FileCalls& calls) {
  const int file = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (file < 0) Fail(path, Cause(), false);
  const bool written = WriteAll(file, bytes, calls);
  const std::string cause = Cause();
  ::close(file);
  if (!written) Fail(path, cause, false);
}

void SyncFolder(const fs::path& folder) {
  const int handle = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0) return;
  ::fsync(handle);
  ::close(handle);
}

}  // namespace

void ReplaceFile(const std::string& path, std::string_view bytes, const FileCalls& calls) {
  struct stat old {};
  const bool exists = ::stat(path.c_str(), &old) == 0;
  // /dev/stdout links to a pipe or a terminal that no folder holds.
  if (exists && !S_ISREG(old.st_mode)) return WriteInto(path, bytes, calls);
  const fs::path target = LinkTarget(path);
  // A rename would replace a file that we may not write to; writing in place would not.
  if (exists && ::access(target.c_str(), W_OK) != 0) Fail(path, Cause(), true);

  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string temporary = (folder / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
  const int file = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (file < 0) Fail(path, Cause(), exists);
  const mode_t mode = exists ? old.st_mode & 07777 : NewFileMode();
  std::string cause;
  // The owner stays where we may keep it (as root); elsewhere the file becomes ours.
  if (exists) static_cast<void>(::fchown(file, old.st_uid, old.st_gid));
  if (::fchmod(file, mode) != 0 || !WriteAll(file, bytes, calls) || calls.fsync(file) != 0) {
    cause = Cause();
  }
  if (::close(file) != 0 && cause.empty()) cause = Cause();
  if (cause.empty() && calls.rename(temporary.c_str(), target.c_str()) != 0) cause = Cause();
  if (!cause.empty()) {
    ::unlink(temporary.c_str());
    Fail(path, cause, exists);
  }
  SyncFolder(folder);
}

}  // namespace vistrama::index_tool
