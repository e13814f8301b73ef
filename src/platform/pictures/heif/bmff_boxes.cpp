#include "platform/pictures/heif/bmff_boxes.h"

#include <QtEndian>

namespace vistrama {
namespace {

constexpr qsizetype kHeaderBytes = 8;
constexpr qsizetype kFullBoxBytes = 4;

std::uint32_t Big32(QByteArrayView bytes, qsizetype at) {
  return qFromBigEndian<std::uint32_t>(bytes.data() + at);
}

struct Box {
  std::string_view type;
  QByteArrayView body;
};

// The box at `at`, or none when its header or its size runs past the end. A size of 0
// reaches to the end; a size of 1 is followed by a 64-bit size.
std::optional<Box> BoxAt(QByteArrayView bytes, qsizetype at) {
  if (bytes.size() - at < kHeaderBytes) return std::nullopt;
  std::uint64_t size = Big32(bytes, at);
  qsizetype header = kHeaderBytes;
  if (size == 1) {
    if (bytes.size() - at < kHeaderBytes + 8) return std::nullopt;
    size = qFromBigEndian<std::uint64_t>(bytes.data() + at + kHeaderBytes);
    header += 8;
  } else if (size == 0) {
    size = static_cast<std::uint64_t>(bytes.size() - at);
  }
  if (size < static_cast<std::uint64_t>(header) ||
      size > static_cast<std::uint64_t>(bytes.size() - at)) {
    return std::nullopt;
  }
  return Box{std::string_view(bytes.data() + at + 4, 4),
             bytes.sliced(at + header, static_cast<qsizetype>(size) - header)};
}

std::optional<Box> ChildOfType(QByteArrayView parent, std::string_view type) {
  qsizetype at = 0;
  while (const std::optional<Box> box = BoxAt(parent, at)) {
    if (box->type == type) return box;
    at = static_cast<qsizetype>(box->body.data() - parent.data()) + box->body.size();
  }
  return std::nullopt;
}

}  // namespace

std::optional<QByteArrayView> TopLevelBox(QByteArrayView file, std::string_view type) {
  const std::optional<Box> box = ChildOfType(file, type);
  if (!box) return std::nullopt;
  return box->body;
}

std::optional<std::uint32_t> ItemCount(QByteArrayView meta) {
  if (meta.size() < kFullBoxBytes) return std::nullopt;
  const std::optional<Box> info = ChildOfType(meta.sliced(kFullBoxBytes), "iinf");
  if (!info || info->body.size() < kFullBoxBytes + 2) return std::nullopt;
  const bool version0 = info->body[0] == 0;
  if (version0) return qFromBigEndian<std::uint16_t>(info->body.data() + kFullBoxBytes);
  if (info->body.size() < kFullBoxBytes + 4) return std::nullopt;
  return Big32(info->body, kFullBoxBytes);
}

}  // namespace vistrama
