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
//   Size: 16 bytes. Scalars are held inline; a string, list or map is held
//          through one owning pointer, so a large array of numbers costs 16
//          bytes per element and no allocation per element.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "utils/JsonMap.h"

namespace ZelkorUtils {

/// A decoded JSON value; a default-constructed value is none.
class JsonValue {
 public:
  /// The kind of value held.
  enum class Kind : std::uint8_t { None = 0, Bool = 1, Integer = 2, Double = 3, String = 4, List = 5, Map = 6 };
  /// A JSON array.
  using List = std::vector<JsonValue>;

  /// None.
  JsonValue() noexcept = default;
  /// None.
  JsonValue(std::nullptr_t) noexcept {}  // NOLINT(google-explicit-constructor)
  /// A boolean; only an exact bool selects this, so pointers never turn into booleans.
  template <class T>
    requires std::same_as<T, bool>
  JsonValue(T value) noexcept : _kind(Kind::Bool) {  // NOLINT(google-explicit-constructor)
    _payload.boolean = value;
  }
  /// A 64-bit signed integer; wider unsigned values wrap.
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  JsonValue(T value) noexcept : _kind(Kind::Integer) {  // NOLINT(google-explicit-constructor)
    _payload.integer = static_cast<std::int64_t>(value);
  }
  /// A double.
  JsonValue(double value) noexcept : _kind(Kind::Double) {  // NOLINT(google-explicit-constructor)
    _payload.number = value;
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
  JsonValue(JsonValue&& other) noexcept : _payload(other._payload), _kind(other._kind) { other._kind = Kind::None; }
  /// Takes the value; the source is left none.
  JsonValue& operator=(JsonValue&& other) noexcept {
    if (this != &other) {
      // Taken out first: other may live inside the value this one frees.
      const Payload payload = other._payload;
      const Kind kind = other._kind;
      other._kind = Kind::None;
      if (Owns()) Free();
      _payload = payload;
      _kind = kind;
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
  [[nodiscard]] const std::string* AsString() const noexcept { return IsString() ? _payload.string : nullptr; }
  /// The list, or null for another kind; valid while this value is unchanged.
  [[nodiscard]] const List* AsList() const noexcept { return IsList() ? _payload.list : nullptr; }
  /// The list, or null for another kind; valid while this value is unchanged.
  [[nodiscard]] List* AsList() noexcept { return IsList() ? _payload.list : nullptr; }
  /// The map, or null for another kind; valid while this value is unchanged.
  [[nodiscard]] const JsonMap* AsMap() const noexcept { return IsMap() ? _payload.map : nullptr; }
  /// The map, or null for another kind; valid while this value is unchanged.
  [[nodiscard]] JsonMap* AsMap() noexcept { return IsMap() ? _payload.map : nullptr; }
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
  // The scalar, or the owned string, list or map (never null while _kind names it).
  union Payload {
    bool boolean;
    std::int64_t integer;
    double number;
    std::string* string;
    List* list;
    JsonMap* map;
  };

  // True for the kinds held through a pointer (string, list, map); scalars need no freeing.
  [[nodiscard]] bool Owns() const noexcept { return _kind >= Kind::String; }
  void Free() noexcept;

  Payload _payload{};
  Kind _kind = Kind::None;
};

static_assert(sizeof(JsonValue) == 16, "a JSON value is a pointer or a scalar and its kind");

}  // namespace ZelkorUtils
