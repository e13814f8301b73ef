// slow_files: shows a folder read-only at a mount point through FUSE, the first read of
// every opened file held back by a fixed delay, as pictures behind slow storage (a
// network share, a sleeping disk) arrive: the wait comes once a file, and the bytes then
// follow at the speed of the folder below. For the side-by-side bench's slow-storage row.
//
//   slow_files FOLDER MOUNTPOINT DELAY_MS      runs in the foreground until unmounted
//                                              (fusermount3 -u MOUNTPOINT)
#define FUSE_USE_VERSION 31
#include <dirent.h>
#include <fcntl.h>
#include <fuse3/fuse.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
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

// An open file: its descriptor, and whether its delay has been paid. FUSE hands every
// request a copy of the open's handle, so what changes lives here.
struct OpenFile {
  int fd;
  std::atomic<bool> delayPaid{false};
};

OpenFile& OpenOf(const fuse_file_info* file) {
  return *reinterpret_cast<OpenFile*>(static_cast<std::uintptr_t>(file->fh));
}

int Open(const char* path, fuse_file_info* file) {
  if ((file->flags & O_ACCMODE) != O_RDONLY) return -EROFS;
  const int fd = open(Under(path).c_str(), O_RDONLY);
  if (fd < 0) return -errno;
  file->fh = reinterpret_cast<std::uintptr_t>(new OpenFile{fd});
  return 0;
}

int Read(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* file) {
  OpenFile& open = OpenOf(file);
  if (!open.delayPaid.exchange(true)) std::this_thread::sleep_for(delay);
  const ssize_t got = pread(open.fd, buffer, size, offset);
  return got < 0 ? -errno : static_cast<int>(got);
}

int Release(const char*, fuse_file_info* file) {
  OpenFile* open = &OpenOf(file);
  close(open->fd);
  delete open;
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
