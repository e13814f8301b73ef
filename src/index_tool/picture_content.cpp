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

// The bytes a file of the format holds at its start, and for WebP those after the RIFF
// length; HEIF, AVIF and CR3 name their brand after an ISO box's `ftyp` at offset four.
struct Signature {
  std::string_view start;
  std::string_view atEight;
  std::string_view atFour = {};
};

constexpr std::array kSignatures{
    Signature{"\xFF\xD8\xFF"sv, {}}, Signature{"\x89PNG\r\n\x1A\n"sv, {}},
    Signature{"GIF87a"sv, {}},       Signature{"GIF89a"sv, {}},
    Signature{"BM"sv, {}},           Signature{"RIFF"sv, "WEBP"sv},
    Signature{"II*\0"sv, {}},        Signature{"MM\0*"sv, {}},
    Signature{"\0\0\1\0"sv, {}},     Signature{{}, {}, "ftyp"sv},
    Signature{"\xFF\x0A"sv, {}},     Signature{"\0\0\0\x0CJXL \x0D\x0A\x87\x0A"sv, {}},
    Signature{"\x1F\x8B"sv, {}},
};

// A drawing is text: an SVG file starts, after an optional byte-order mark and blanks,
// with markup. Whether it holds a drawing is the show's to find out.
bool IsMarkup(std::string_view head) {
  if (head.starts_with("\xEF\xBB\xBF"sv)) head.remove_prefix(3);
  const std::size_t first = head.find_first_not_of(" \t\r\n"sv);
  return first != std::string_view::npos && head[first] == '<';
}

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
  std::array<char, 64> head{};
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
    if (Holds(bytes, 0, signature.start) && Holds(bytes, 8, signature.atEight) &&
        Holds(bytes, 4, signature.atFour)) {
      return PictureContent::Picture;
    }
  }
  return IsMarkup(bytes) ? PictureContent::Picture : PictureContent::NotAPicture;
}

}  // namespace vistrama::index_tool
