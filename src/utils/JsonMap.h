#pragma once
// A JSON object as decoded by Json::Deserialize: string keys in insertion
// order, each mapped to a JsonValue. Setting a key that is already present
// replaces its value and keeps its place. Maps of more than a few entries keep
// a hash index beside the entries, so lookups and inserts stay O(1) on large
// remote-settings objects.
//
// JsonMap and JsonValue refer to each other; this header includes JsonValue.h
// at its end, so either header gives both complete types.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ZelkorUtils {

class JsonValue;

/// An insertion-ordered map from string to JsonValue with unique keys.
class JsonMap {
 public:
  /// One member: key and value.
  using Entry = std::pair<std::string, JsonValue>;
  /// Iterates the members in insertion order.
  using ConstIterator = std::vector<Entry>::const_iterator;

  /// An empty map.
  JsonMap() noexcept;
  /// A map of the given members; a repeated key keeps the later value at the first place.
  JsonMap(std::initializer_list<Entry> entries);
  /// Destroys the members.
  ~JsonMap();
  /// Copies the members and the index.
  JsonMap(const JsonMap& other);
  /// Copies the members and the index.
  JsonMap& operator=(const JsonMap& other);
  /// Takes the members; the source is left empty.
  JsonMap(JsonMap&& other) noexcept;
  /// Takes the members; the source is left empty.
  JsonMap& operator=(JsonMap&& other) noexcept;

  /// Number of members.
  [[nodiscard]] std::size_t Size() const noexcept;
  /// True when the map has no member.
  [[nodiscard]] bool IsEmpty() const noexcept;
  /// True when the map holds the key.
  [[nodiscard]] bool Contains(std::string_view key) const noexcept;
  /// The value of the key, or null when absent; valid until the map is next changed.
  [[nodiscard]] const JsonValue* Find(std::string_view key) const noexcept;
  /// The value of the key, or null when absent; valid until the map is next changed.
  [[nodiscard]] JsonValue* Find(std::string_view key) noexcept;
  /// A map of the members in order, taken over in one go (the reader builds maps this way): a
  /// repeated key keeps the later value at the first place; the index is built once.
  static JsonMap FromEntries(std::vector<Entry> entries);

  /// Sets the key's value; an existing key keeps its place.
  void Set(std::string key, JsonValue value);
  /// The value of the key, added as none at the end when absent; valid until the map is next changed.
  JsonValue& GetOrAdd(std::string key);

  /// First member in insertion order.
  [[nodiscard]] ConstIterator begin() const noexcept;
  /// Past the last member.
  [[nodiscard]] ConstIterator end() const noexcept;

  /// Same keys with equal values; the order of the members does not matter.
  [[nodiscard]] bool operator==(const JsonMap& other) const;

 private:
  // Open-addressing slot: the key's hash and the entry's index plus one (0 = free).
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t entry = 0;
  };

  [[nodiscard]] std::size_t FindIndex(std::string_view key, std::size_t hash) const noexcept;
  // Among the first count members only (FromEntries); count when absent.
  [[nodiscard]] std::size_t ScanIndexIn(std::string_view key, std::size_t count) const noexcept;
  [[nodiscard]] std::size_t FindIndexIn(std::string_view key, std::size_t hash, std::size_t count) const noexcept;
  void InsertSlot(std::size_t hash, std::size_t entryIndex) noexcept;
  void Rehash(std::size_t slotCount);

  std::vector<Entry> _entries;
  std::vector<Slot> _slots;  // Empty while the map is small enough to scan.
};

}  // namespace ZelkorUtils

#include "utils/JsonValue.h"
