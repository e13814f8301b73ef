#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "system/posix/registry_store.h"

// The store as text, one entry a line:
//
//   vistrama-registry 1
//   key HKEY_CLASSES_ROOT\VistramaIndexFile
//   value @ REG_SZ Vistrama%AF%C1%A4%DE%C0%C9%00
//   value EditFlags REG_BINARY %00%00%00%00
//   end
//
// Names and data are bytes: printable ASCII stands as itself, anything else (blanks,
// control and non-ASCII bytes, '%' and '@') as %HH; "@" alone is the empty text. The
// closing "end" line tells a whole store from one that was cut short.
namespace vistrama {
namespace {

constexpr std::string_view kHeader = "vistrama-registry 1";
constexpr std::string_view kEnd = "end";

constexpr std::array<std::string_view, 8> kTypeNames = {
    "REG_NONE", "REG_SZ",      "REG_EXPAND_SZ", "REG_BINARY", "REG_DWORD", "REG_DWORD_BIG_ENDIAN",
    "REG_LINK", "REG_MULTI_SZ"};

std::string Escape(std::string_view bytes) {
  if (bytes.empty()) return "@";
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte > 0x20 && byte < 0x7F && c != '%' && c != '@') {
      text += c;
    } else {
      text += {'%', kHex[byte >> 4], kHex[byte & 0x0F]};
    }
  }
  return text;
}

std::optional<int> HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return std::nullopt;
}

std::optional<std::string> Unescape(std::string_view text) {
  if (text == "@") return std::string();
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      bytes += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const auto high = HexDigit(text[i + 1]);
    const auto low = HexDigit(text[i + 2]);
    if (!high || !low) return std::nullopt;
    bytes += static_cast<char>(*high * 16 + *low);
    i += 2;
  }
  return bytes;
}

std::string TypeText(std::int32_t type) {
  if (type >= 0 && static_cast<std::size_t>(type) < kTypeNames.size()) {
    return std::string(kTypeNames[static_cast<std::size_t>(type)]);
  }
  return std::to_string(type);
}

std::optional<std::int32_t> TypeFromText(std::string_view text) {
  for (std::size_t i = 0; i < kTypeNames.size(); ++i) {
    if (kTypeNames[i] == text) return static_cast<std::int32_t>(i);
  }
  std::int32_t type = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), type);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return type;
}

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  while (start <= line.size()) {
    const std::size_t blank = std::min(line.find(' ', start), line.size());
    words.push_back(line.substr(start, blank - start));
    start = blank + 1;
  }
  return words;
}

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      lines.push_back(text);
      break;
    }
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Reads the lines between the header and the end line into `store`; false on the first
// line that is not an entry.
bool ReadEntries(const std::vector<std::string_view>& lines, RegistryStore& store) {
  std::optional<std::string> key;
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
    const std::vector<std::string_view> words = Words(lines[i]);
    if (words.size() == 2 && words[0] == "key") {
      key = Unescape(words[1]);
      if (!key || key->empty()) return false;
      store.CreateKey(*key);
    } else if (words.size() == 4 && words[0] == "value" && key) {
      auto name = Unescape(words[1]);
      const auto type = TypeFromText(words[2]);
      auto data = Unescape(words[3]);
      if (!name || !type || !data) return false;
      store.SetValue(*key, {std::move(*name), *type, std::move(*data)});
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string RegistryStore::ToText() const {
  std::string text = std::string(kHeader) + '\n';
  for (const Key& key : keys_) {
    text += "key " + Escape(key.path) + '\n';
    for (const StoredValue& value : key.values) {
      text += "value " + Escape(value.name) + ' ' + TypeText(value.type) + ' ' +
              Escape(value.data) + '\n';
    }
  }
  text += std::string(kEnd) + '\n';
  return text;
}

RegistryStore RegistryStore::FromText(std::string_view text) {
  const std::vector<std::string_view> lines = Lines(text);
  if (lines.size() < 2 || lines.front() != kHeader || lines.back() != kEnd) return {};
  RegistryStore store;
  if (!ReadEntries(lines, store)) return {};
  return store;
}

}  // namespace vistrama
