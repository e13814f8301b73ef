#include "system/posix/whole_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "system/posix/fault_point.h"

namespace vistrama {
namespace {

// Symbolic links followed before a chain counts as a loop, as the kernel counts them.
constexpr int kMostLinks = 40;

bool WriteAll(int descriptor, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = ::write(descriptor, content.data(), content.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool ReadAll(int descriptor, std::string& content) {
  char buffer[65536];
  while (true) {
    const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return false;
    if (count == 0) return true;
    content.append(buffer, static_cast<std::size_t>(count));
  }
}

bool WriteNewFile(const std::string& path, std::string_view content, std::optional<mode_t> mode) {
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (descriptor < 0) return false;
  const bool written = (!mode || ::fchmod(descriptor, *mode) == 0) &&
                       WriteAll(descriptor, content) && ::fsync(descriptor) == 0;
  return ::close(descriptor) == 0 && written;
}

constexpr std::string_view kTemporaryMark = ".tmp-";

std::string TemporaryBeside(const std::string& path) {
  return path + std::string(kTemporaryMark) + std::to_string(::getpid());
}

// The process id that a temporary name of ours ends in, or 0 when it is none of ours.
pid_t TemporaryOwner(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix)) return 0;
  const std::size_t mark = name.rfind(kTemporaryMark);
  if (mark == std::string_view::npos || mark < prefix.size()) return 0;
  const std::string_view digits = name.substr(mark + kTemporaryMark.size());
  if (digits.empty() || digits.size() > 9) return 0;
  pid_t owner = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return 0;
    owner = owner * 10 + (c - '0');
  }
  return owner;
}

FileContent Unreadable(int error) {
  FileContent file;
  file.state = FileContent::State::Unreadable;
  file.error = error;
  return file;
}

}  // namespace

FileContent ReadFileContent(const std::string& path) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return errno == ENOENT ? FileContent{} : Unreadable(errno);
  FileContent file;
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) {
    file = Unreadable(errno);
  } else if (S_ISDIR(status.st_mode)) {
    file = Unreadable(EISDIR);
  } else if (!S_ISREG(status.st_mode)) {
    file = Unreadable(EINVAL);
  } else if (!ReadAll(descriptor, file.content)) {
    file = Unreadable(errno);
  } else {
    file.state = FileContent::State::Read;
    file.mode = status.st_mode & 07777;
  }
  ::close(descriptor);
  return file;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  FileContent file = ReadFileContent(path);
  if (file.state != FileContent::State::Read) return std::nullopt;
  return std::move(file.content);
}

std::string LinkTarget(const std::string& path) {
  std::filesystem::path current = path;
  for (int links = 0; links < kMostLinks; ++links) {
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(current, error))) break;
    const std::filesystem::path target = std::filesystem::read_symlink(current, error);
    if (error) break;
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  return current.string();
}

bool ReplaceWholeFile(const std::string& path, std::string_view content,
                      std::optional<mode_t> mode) {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, error);
  if (error) return false;
  const std::string temporary = TemporaryBeside(path);
  FaultPoint();
  const bool written = WriteNewFile(temporary, content, mode);
  FaultPoint();
  if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::filesystem::remove(temporary, error);
    return false;
  }
  FaultPoint();
  return true;
}

bool ReplaceLink(const std::string& path, const std::string& target) {
  std::error_code error;
  if (std::filesystem::read_symlink(path, error) == target) return true;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  if (error) return false;
  const std::string temporary = TemporaryBeside(path);
  std::filesystem::remove(temporary, error);
  FaultPoint();
  if (::symlink(target.c_str(), temporary.c_str()) != 0) return false;
  FaultPoint();
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::filesystem::remove(temporary, error);
    return false;
  }
  return true;
}

void RemoveLeftoverTemporaries(const std::string& folder, std::string_view prefix) {
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  if (error) return;
  for (const std::filesystem::directory_entry& entry : entries) {
    const pid_t owner = TemporaryOwner(entry.path().filename().native(), prefix);
    if (owner == 0 || owner == ::getpid()) continue;
    const std::filesystem::file_status status = entry.symlink_status(error);
    if (error) continue;
    if (std::filesystem::is_regular_file(status) || std::filesystem::is_symlink(status)) {
      std::filesystem::remove(entry.path(), error);
    }
  }
}

FileUpdate UpdateWholeFile(const std::string& path, std::string_view content) {
  if (ReadWholeFile(path) == content) return FileUpdate::Unchanged;
  return ReplaceWholeFile(path, content) ? FileUpdate::Written : FileUpdate::Failed;
}

}  // namespace vistrama
