#pragma once
// A dynamic JSON value as produced by Json::Deserialize.
//
//   Kinds: none, boolean, 64-bit signed integer (a number without a "."),
//          double (a number with a "."), string (UTF-8 bytes), list, map.
//   Construction: implicit from nullptr, bool, any integer type, double,
//          strings, List and JsonMap, so tables of expected values read short.
//   Queries: Is…() tests the kind; As…() gives the held value or nothing.
//   Text forms: ToText() for reading a value as text (numbers in the invariant
//          culture, "True"/"False"), ToJson() for compact JSON.
//   Size: 16 bytes. Scalars and maps (one pointer, see JsonMap.h) are held
//          in place; a string or list through one owning pointer, so a large
//          array of numbers costs 16 bytes per element and no allocation per
//          element.
//   Memory: a decoded value's strings, lists and maps sit in its text's
//          arena, which lives as long as any of them does (see
//          detail/JsonArena.h). Copies are deep and never refer to the arena;
//          moves take the reference with them, so nothing dangles.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "utils/JsonMap.h"

namespace ZelkorUtils {

namespace detail {
class JsonArena;
class JsonReader;
}  // namespace detail

/// A decoded JSON value; a default-constructed value is none.
class JsonValue {
 public:
  /// The kind of value held.
  enum class Kind : std::uint8_t { None = 0, Bool = 1, Integer = 2, Double = 3, String = 4, List = 5, Map = 6 };
  /// A JSON array.
  using List = std::vector<JsonValue>;

  /// None.
  JsonValue() noexcept {}  // NOLINT(modernize-use-equals-default): the payload union needs it spelled out
  /// None.
  JsonValue(std::nullptr_t) noexcept {}  // NOLINT(google-explicit-constructor)
  /// A boolean; only an exact bool selects this, so pointers never turn into booleans.
  template <class T>
    requires std::same_as<T, bool>
  JsonValue(T value) noexcept : _kind(Kind::Bool) {  // NOLINT(google-explicit-constructor)
    _boolean = value;
  }
  /// A 64-bit signed integer; wider unsigned values wrap.
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  JsonValue(T value) noexcept : _kind(Kind::Integer) {  // NOLINT(google-explicit-constructor)
    _integer = static_cast<std::int64_t>(value);
  }
  /// A double.
  JsonValue(double value) noexcept : _kind(Kind::Double) {  // NOLINT(google-explicit-constructor)
    _number = value;
  }
  /// A string of UTF-8 bytes.
  JsonValue(std::string value);  // NOLINT(google-explicit-constructor)
  /// A string copied from the view.
  JsonValue(std::string_view value);  // NOLINT(google-explicit-constructor)
  /// A string copied from the C string; none for a null pointer.
  JsonValue(const char* value);  // NOLINT(google-explicit-constructor)
  /// A list.
  JsonValue(List value);  // NOLINT(google-explicit-constructor)
  /// A map.
  JsonValue(JsonMap value);  // NOLINT(google-explicit-constructor)
  /// A deep copy.
  JsonValue(const JsonValue& other);
  /// A deep copy.
  JsonValue& operator=(const JsonValue& other);
  /// Takes the value; the source is left none.
  JsonValue(JsonValue&& other) noexcept : _kind(other._kind) {
    TakePayload(other);
  }
  /// Takes the value; the source is left none.
  JsonValue& operator=(JsonValue&& other) noexcept {
    if (this != &other) {
      // Taken out first: other may live inside the value this one frees.
      JsonValue taken(std::move(other));
      if (Owns()) Free();
      _kind = taken._kind;
      TakePayload(taken);
    }
    return *this;
  }
  /// Frees the string, list or map held.
  ~JsonValue() {
    if (Owns()) Free();
  }

  /// The kind of value held.
  [[nodiscard]] Kind GetKind() const noexcept { return _kind; }
  /// True for none (JSON null, an unknown word, or a failed decode).
  [[nodiscard]] bool IsNone() const noexcept { return GetKind() == Kind::None; }
  /// True for a boolean.
  [[nodiscard]] bool IsBool() const noexcept { return GetKind() == Kind::Bool; }
  /// True for a 64-bit integer.
  [[nodiscard]] bool IsInteger() const noexcept { return GetKind() == Kind::Integer; }
  /// True for a double.
  [[nodiscard]] bool IsDouble() const noexcept { return GetKind() == Kind::Double; }
  /// True for a string.
  [[nodiscard]] bool IsString() const noexcept { return GetKind() == Kind::String; }
  /// True for a list.
  [[nodiscard]] bool IsList() const noexcept { return GetKind() == Kind::List; }
  /// True for a map.
  [[nodiscard]] bool IsMap() const noexcept { return GetKind() == Kind::Map; }

  /// The boolean, or nothing for another kind.
  [[nodiscard]] std::optional<bool> AsBool() const noexcept;
  /// The integer, or nothing for another kind (a double is not converted).
  [[nodiscard]] std::optional<std::int64_t> AsInteger() const noexcept;
  /// The double, or nothing for another kind (an integer is not converted).
  [[nodiscard]] std::optional<double> AsDouble() const noexcept;
  /// The string, or null for another kind; valid while this value is unchanged.
  [[nodiscard]] const std::string* AsString() const noexcept;
  /// The list, or null for another kind; valid while this value is unchanged.
  [[nodiscard]] const List* AsList() const noexcept;
  /// The list, or null for another kind; valid while this value is unchanged.
  [[nodiscard]] List* AsList() noexcept;
  /// The map, or null for another kind; valid while this value is unchanged.
  [[nodiscard]] const JsonMap* AsMap() const noexcept { return IsMap() ? &_map : nullptr; }
  /// The map, or null for another kind; valid while this value is unchanged.
  [[nodiscard]] JsonMap* AsMap() noexcept { return IsMap() ? &_map : nullptr; }
  /// The member of a map, or null when this is not a map or has no such key.
  [[nodiscard]] const JsonValue* Find(std::string_view key) const noexcept;

  /// The value read as text: "" for none, "True"/"False", integers in decimal,
  /// doubles in the shortest form that reads back exactly ("1.5", "1e+20",
  /// "Infinity", "NaN"), a string as itself, lists and maps as ToJson().
  [[nodiscard]] std::string ToText() const;
  /// Compact JSON text that Json::Deserialize reads back to an equal value;
  /// doubles always carry a "." and a non-finite double is written as null.
  [[nodiscard]] std::string ToJson() const;

  /// Same kind and equal content; 1 and 1.0 differ, maps compare without order.
  [[nodiscard]] bool operator==(const JsonValue& other) const;

 private:
  friend class detail::JsonReader;
  // A held string or list and the arena it sits in (null when it has a heap allocation of its own).
  struct StringNode;
  struct ListNode;

  explicit JsonValue(StringNode* node) noexcept : _kind(Kind::String) { _string = node; }
  explicit JsonValue(ListNode* node) noexcept : _kind(Kind::List) { _list = node; }

  // True for the kinds that hold memory (string, list, map); scalars need no freeing.
  [[nodiscard]] bool Owns() const noexcept { return _kind >= Kind::String; }
  void Free() noexcept;
  // Moves the payload of other (of kind _kind) into this value's empty payload and leaves other none.
  void TakePayload(JsonValue& other) noexcept {
    if (_kind == Kind::Map) {
      ::new (&_map) JsonMap(std::move(other._map));
      other._map.~JsonMap();
    } else {
      std::memcpy(&_bits, &other._bits, sizeof _bits);
    }
    other._kind = Kind::None;
  }

  // The scalar, the map, or the owned string or list node (never null while _kind names it).
  union {
    std::uint64_t _bits = 0;  // Any payload but a map, as raw bits for moving.
    bool _boolean;
    std::int64_t _integer;
    double _number;
    StringNode* _string;
    ListNode* _list;
    JsonMap _map;
  };
  Kind _kind = Kind::None;
};

struct JsonValue::StringNode {
  detail::JsonArena* arena;
  std::string text;
};

struct JsonValue::ListNode {
  detail::JsonArena* arena;
  List list;
};

inline const std::string* JsonValue::AsString() const noexcept { return IsString() ? &_string->text : nullptr; }
inline const JsonValue::List* JsonValue::AsList() const noexcept { return IsList() ? &_list->list : nullptr; }
inline JsonValue::List* JsonValue::AsList() noexcept { return IsList() ? &_list->list : nullptr; }

static_assert(sizeof(JsonValue) == 16, "a JSON value is a pointer or a scalar and its kind");

}  // namespace ZelkorUtils
