#pragma once

#include <QByteArrayView>
#include <string_view>

namespace vistrama {

// The first bytes of a file, as many as a format needs to tell itself apart.
inline constexpr qsizetype kHeadBytes = 4096;

// Whether `head` holds `bytes` at offset `at`.
inline bool HoldsAt(QByteArrayView head, qsizetype at, std::string_view bytes) {
  const auto size = static_cast<qsizetype>(bytes.size());
  return head.size() >= at + size && head.sliced(at, size) == QByteArrayView(bytes.data(), size);
}

}  // namespace vistrama
