#include "system/posix/whole_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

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
  const std::string temporary = path + ".tmp-" + std::to_string(::getpid());
  if (!WriteNewFile(temporary, content, mode) ||
      std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::filesystem::remove(temporary, error);
    return false;
  }
  return true;
}

bool ReplaceLink(const std::string& path, const std::string& target) {
  std::error_code error;
  if (std::filesystem::read_symlink(path, error) == target) return true;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  if (error) return false;
  const std::string temporary = path + ".tmp-" + std::to_string(::getpid());
  std::filesystem::remove(temporary, error);
  if (::symlink(target.c_str(), temporary.c_str()) != 0) return false;
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::filesystem::remove(temporary, error);
    return false;
  }
  return true;
}

FileUpdate UpdateWholeFile(const std::string& path, std::string_view content) {
  if (ReadWholeFile(path) == content) return FileUpdate::Unchanged;
  return ReplaceWholeFile(path, content) ? FileUpdate::Written : FileUpdate::Failed;
}

}  // namespace vistrama
