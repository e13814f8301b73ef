#include "index_tool/picture_content.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace vistrama::index_tool {
namespace {

using namespace std::string_view_literals;

// The bytes a file of the format starts with, and for WebP those after the RIFF length.
struct Signature {
  std::string_view start;
  std::string_view atEight;
};

constexpr std::array kSignatures{
    Signature{"\xFF\xD8\xFF"sv, {}}, Signature{"\x89PNG\r\n\x1A\n"sv, {}},
    Signature{"GIF87a"sv, {}},       Signature{"GIF89a"sv, {}},
    Signature{"BM"sv, {}},           Signature{"RIFF"sv, "WEBP"sv},
    Signature{"II*\0"sv, {}},        Signature{"MM\0*"sv, {}},
    Signature{"\0\0\1\0"sv, {}},
};

bool Holds(std::string_view head, std::size_t at, std::string_view bytes) {
  if (bytes.empty()) return true;
  return head.size() >= at + bytes.size() && head.substr(at, bytes.size()) == bytes;
}

}  // namespace

PictureContent ContentOf(const std::string& path, std::string& error) {
  // Not blocking: a name that turned into a pipe since it was listed must not hang us.
  const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (file < 0) {
    error = std::strerror(errno);
    return PictureContent::Unreadable;
  }
  std::array<char, 12> head{};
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
  const std::string_view bytes(head.data(), size);
  for (const Signature& signature : kSignatures) {
    if (Holds(bytes, 0, signature.start) && Holds(bytes, 8, signature.atEight)) {
      return PictureContent::Picture;
    }
  }
  return PictureContent::NotAPicture;
}

}  // namespace vistrama::index_tool
