#pragma once
// A JSON object as decoded by Json::Deserialize: string keys in insertion
// order, each mapped to a JsonValue. Setting a key that is already present
// replaces its value and keeps its place.
//
//   Storage: one block holds the members and, for maps of more than a few
//            members, a hash index, so lookups and inserts stay O(1) on large
//            remote-settings objects. The map itself is one pointer to that
//            block (empty maps have none), which is why a JsonValue holds it in
//            place. A decoded map's block lives in its text's arena; a new key
//            that finds the block full moves the members to a heap block of
//            the map's own, twice the size.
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

namespace detail {
class JsonArena;
class JsonReader;
}  // namespace detail

/// An insertion-ordered map from string to JsonValue with unique keys.
class JsonMap {
 public:
  /// One member: key and value.
  using Entry = std::pair<std::string, JsonValue>;
  /// Iterates the members in insertion order.
  using ConstIterator = const Entry*;

  /// An empty map; allocates nothing.
  JsonMap() noexcept = default;
  /// A map of the given members; a repeated key keeps the later value at the first place.
  JsonMap(std::initializer_list<Entry> entries);
  /// Destroys the members.
  ~JsonMap() {
    if (_block != nullptr) Release();
  }
  /// Copies the members and the index into a block of its own.
  JsonMap(const JsonMap& other);
  /// Copies the members and the index into a block of its own.
  JsonMap& operator=(const JsonMap& other);
  /// Takes the members; the source is left empty.
  JsonMap(JsonMap&& other) noexcept : _block(other._block) { other._block = nullptr; }
  /// Takes the members; the source is left empty.
  JsonMap& operator=(JsonMap&& other) noexcept;

  /// Number of members.
  [[nodiscard]] std::size_t Size() const noexcept;
  /// True when the map has no member.
  [[nodiscard]] bool IsEmpty() const noexcept { return Size() == 0; }
  /// True when the map holds the key.
  [[nodiscard]] bool Contains(std::string_view key) const noexcept { return Find(key) != nullptr; }
  /// The value of the key, or null when absent; valid until the map is next changed.
  [[nodiscard]] const JsonValue* Find(std::string_view key) const noexcept;
  /// The value of the key, or null when absent; valid until the map is next changed.
  [[nodiscard]] JsonValue* Find(std::string_view key) noexcept;
  /// A map of the members in order, taken over in one go: a repeated key keeps the later value at
  /// the first place; the index is built once.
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
  friend class detail::JsonReader;
  struct Block;

  explicit JsonMap(Block* block) noexcept : _block(block) {}
  // A map of the members moved out of [first, first + count), built the way FromEntries builds it,
  // in the arena when one is given.
  static JsonMap Build(Entry* first, std::size_t count, detail::JsonArena* arena);
  // Makes room for one more member in a block of this map's own.
  void Grow();
  // Destroys the members and frees the block, or gives it back to its arena.
  void Release() noexcept;

  Block* _block = nullptr;
};

}  // namespace ZelkorUtils

#include "utils/JsonValue.h"
