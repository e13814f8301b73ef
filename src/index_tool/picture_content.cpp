#include "index_tool/picture_content.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/pictures/picture_formats.h"

namespace vistrama::index_tool {

PictureContent ContentOf(const std::string& path, std::string& error) {
  // Not blocking: a name that turned into a pipe since it was listed must not hang us.
  const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (file < 0) {
    error = std::strerror(errno);
    return PictureContent::Unreadable;
  }
  std::array<char, kHeadBytes> head{};
  std::size_t size = 0;
  while (size < head.size()) {
    const ssize_t read = ::read(file, head.data() + size, head.size() - size);
    if (read < 0 && errno == EINTR) continue;
    if (read < 0) {
      error = std::strerror(errno);
      ::close(file);
      return PictureContent::Unreadable;
    }
    if (read == 0) break;
    size += static_cast<std::size_t>(read);
  }
  ::close(file);
  if (size == 0) return PictureContent::Empty;
  return PictureFormatOf(std::string_view(head.data(), size)) != nullptr
             ? PictureContent::Picture
             : PictureContent::NotAPicture;
}

}  // namespace vistrama::index_tool
