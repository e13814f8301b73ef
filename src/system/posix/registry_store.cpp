#include "system/posix/registry_store.h"

#include <algorithm>
#include <utility>

namespace vistrama {
namespace {

char FoldAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view ParentOf(std::string_view path) {
  const std::size_t separator = path.rfind('\\');
  return separator == std::string_view::npos ? std::string_view() : path.substr(0, separator);
}

}  // namespace

bool SameRegistryName(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return FoldAscii(x) == FoldAscii(y); });
}

RegistryStore::Key* RegistryStore::Find(std::string_view path) {
  const auto found = std::ranges::find_if(
      keys_, [path](const Key& key) { return SameRegistryName(key.path, path); });
  return found == keys_.end() ? nullptr : &*found;
}

const RegistryStore::Key* RegistryStore::Find(std::string_view path) const {
  return const_cast<RegistryStore*>(this)->Find(path);
}

bool RegistryStore::HasKey(std::string_view path) const {
  return Find(path) != nullptr;
}

bool RegistryStore::CreateKey(std::string_view path) {
  if (HasKey(path)) return false;
  const std::string_view parent = ParentOf(path);
  if (!parent.empty()) CreateKey(parent);
  keys_.push_back({std::string(path), {}});
  return true;
}

bool RegistryStore::SetValue(std::string_view path, StoredValue value) {
  Key* key = Find(path);
  if (key == nullptr) return false;
  const auto found = std::ranges::find_if(key->values, [&value](const StoredValue& existing) {
    return SameRegistryName(existing.name, value.name);
  });
  if (found == key->values.end()) {
    key->values.push_back(std::move(value));
    return true;
  }
  if (found->type == value.type && found->data == value.data) return false;
  found->type = value.type;
  found->data = std::move(value.data);
  return true;
}

const StoredValue* RegistryStore::FindValue(std::string_view path, std::string_view name) const {
  const Key* key = Find(path);
  if (key == nullptr) return nullptr;
  const auto found = std::ranges::find_if(
      key->values, [name](const StoredValue& value) { return SameRegistryName(value.name, name); });
  return found == key->values.end() ? nullptr : &*found;
}

std::vector<std::string> RegistryStore::SubKeyNames(std::string_view path) const {
  std::vector<std::string> names;
  for (const Key& key : keys_) {
    if (SameRegistryName(ParentOf(key.path), path)) {
      names.push_back(key.path.substr(path.size() + 1));
    }
  }
  return names;
}

}  // namespace vistrama
