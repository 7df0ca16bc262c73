/*
 * Holds the parts of the JSON value that need more than its header: exact-kind access to the
 * variant, member lookup and comparison, with both text forms passed on to JsonWriter.
 */
#include "utils/JsonValue.h"

#include "utils/detail/JsonWriter.h"

namespace ZelkorUtils {

JsonValue::JsonValue(const char* value) {
  // Building a std::string from a null pointer is undefined, so null leaves the variant at none.
  if (value != nullptr) {
    _data = std::string(value);
  }
}

std::optional<bool> JsonValue::AsBool() const noexcept {
  if (const bool* value = std::get_if<bool>(&_data)) {
    return *value;
  }
  return std::nullopt;
}

std::optional<std::int64_t> JsonValue::AsInteger() const noexcept {
  if (const std::int64_t* value = std::get_if<std::int64_t>(&_data)) {
    return *value;
  }
  return std::nullopt;
}

std::optional<double> JsonValue::AsDouble() const noexcept {
  if (const double* value = std::get_if<double>(&_data)) {
    return *value;
  }
  return std::nullopt;
}

const JsonValue* JsonValue::Find(std::string_view key) const noexcept {
  const JsonMap* map = AsMap();
  return map != nullptr ? map->Find(key) : nullptr;
}

std::string JsonValue::ToText() const { return detail::JsonWriter::ToText(*this); }

std::string JsonValue::ToJson() const { return detail::JsonWriter::ToJson(*this); }

// The variant compares the kind before the content. A double holding NaN is unequal even to
// itself.
bool JsonValue::operator==(const JsonValue& other) const { return _data == other._data; }

}  // namespace ZelkorUtils
