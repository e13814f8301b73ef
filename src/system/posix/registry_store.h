#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vistrama {

// One registry value: its name, its type and its exact bytes (a REG_SZ value keeps its
// terminating NUL, so the stored byte count is the count that was written).
struct StoredValue {
  std::string name;
  std::int32_t type = 0;
  std::string data;

  bool operator==(const StoredValue&) const = default;
};

// The keys of the per-user registry, each by its full path of backslash-separated
// names ("HKEY_CLASSES_ROOT\.vtm"). Names compare without regard to ASCII letter case,
// as they do in the Windows registry. Paths handed in hold no empty name.
class RegistryStore {
 public:
  bool HasKey(std::string_view path) const;

  // Creates the key and every missing key above it; returns whether any was added.
  bool CreateKey(std::string_view path);

  // Sets a value of an existing key; returns whether the store changed.
  bool SetValue(std::string_view path, StoredValue value);

  // The value, or nullptr when the key or the value does not exist.
  const StoredValue* FindValue(std::string_view path, std::string_view name) const;

  // The names of the keys right below `path`, in the order they were created.
  std::vector<std::string> SubKeyNames(std::string_view path) const;

  // A readable text that FromText turns back into the same store.
  std::string ToText() const;

  // Any text that is not a whole store (empty, cut short, garbage) gives the empty store.
  static RegistryStore FromText(std::string_view text);

  bool operator==(const RegistryStore&) const = default;

 private:
  struct Key {
    std::string path;
    std::vector<StoredValue> values;

    bool operator==(const Key&) const = default;
  };

  Key* Find(std::string_view path);
  const Key* Find(std::string_view path) const;

  std::vector<Key> keys_;
};

// Whether two registry names are the same name (ASCII letters in either case).
bool SameRegistryName(std::string_view a, std::string_view b);

}  // namespace vistrama
