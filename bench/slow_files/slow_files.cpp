// slow_files: shows a folder read-only at a mount point through FUSE, the first read of
// every opened file held back by a fixed delay, as pictures behind slow storage (a
// network share, a sleeping disk) arrive. For the side-by-side bench's slow-storage row.
//
//   slow_files FOLDER MOUNTPOINT DELAY_MS      runs in the foreground until unmounted
//                                              (fusermount3 -u MOUNTPOINT)
#define FUSE_USE_VERSION 31
#include <dirent.h>
#include <fcntl.h>
#include <fuse3/fuse.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

std::string root;
std::chrono::milliseconds delay{0};

std::string Under(const char* path) {
  return root + path;
}

int GetAttributes(const char* path, struct stat* status, fuse_file_info*) {
  return lstat(Under(path).c_str(), status) == 0 ? 0 : -errno;
}

int ReadFolder(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
               fuse_readdir_flags) {
  DIR* folder = opendir(Under(path).c_str());
  if (folder == nullptr) return -errno;
  while (const dirent* entry = readdir(folder)) {
    fill(buffer, entry->d_name, nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  }
  closedir(folder);
  return 0;
}

// The file handle carries the descriptor, and in its top bit whether the delay was paid.
constexpr std::uint64_t kDelayPaid = std::uint64_t{1} << 63;

int Open(const char* path, fuse_file_info* file) {
  if ((file->flags & O_ACCMODE) != O_RDONLY) return -EROFS;
  const int fd = open(Under(path).c_str(), O_RDONLY);
  if (fd < 0) return -errno;
  file->fh = static_cast<std::uint64_t>(fd);
  return 0;
}

int Read(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* file) {
  if ((file->fh & kDelayPaid) == 0) {
    std::this_thread::sleep_for(delay);
    file->fh |= kDelayPaid;
  }
  const ssize_t got = pread(static_cast<int>(file->fh & ~kDelayPaid), buffer, size, offset);
  return got < 0 ? -errno : static_cast<int>(got);
}

int Release(const char*, fuse_file_info* file) {
  close(static_cast<int>(file->fh & ~kDelayPaid));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: slow_files FOLDER MOUNTPOINT DELAY_MS\n");
    return 2;
  }
  char* resolved = realpath(argv[1], nullptr);
  if (resolved == nullptr) {
    std::perror(argv[1]);
    return 2;
  }
  root = resolved;
  std::free(resolved);
  delay = std::chrono::milliseconds(std::atoi(argv[3]));
  fuse_operations operations{};
  operations.getattr = GetAttributes;
  operations.readdir = ReadFolder;
  operations.open = Open;
  operations.read = Read;
  operations.release = Release;
  char foreground[] = "-f";
  char options[] = "-oro,default_permissions";
  char* fuseArgv[] = {argv[0], argv[2], foreground, options, nullptr};
  return fuse_main(4, fuseArgv, &operations, nullptr);
}
