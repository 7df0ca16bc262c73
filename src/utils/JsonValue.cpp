#include "utils/JsonValue.h"

#include <memory>
#include <utility>

#include "utils/detail/JsonWriter.h"

namespace ZelkorUtils {

JsonValue::JsonValue(std::string value) : _kind(Kind::String) {
  _payload.string = std::make_unique<std::string>(std::move(value)).release();
}

JsonValue::JsonValue(std::string_view value) : _kind(Kind::String) {
  _payload.string = std::make_unique<std::string>(value).release();
}

JsonValue::JsonValue(const char* value) {
  if (value != nullptr) {
    _payload.string = std::make_unique<std::string>(value).release();
    _kind = Kind::String;
  }
}

JsonValue::JsonValue(List value) : _kind(Kind::List) {
  _payload.list = std::make_unique<List>(std::move(value)).release();
}

JsonValue::JsonValue(JsonMap value) : _kind(Kind::Map) {
  _payload.map = std::make_unique<JsonMap>(std::move(value)).release();
}

JsonValue::JsonValue(const JsonValue& other) : _payload(other._payload), _kind(other._kind) {
  // Scalars are copied with the payload; what is owned is copied deeply.
  switch (_kind) {
    case Kind::String:
      _payload.string = std::make_unique<std::string>(*other._payload.string).release();
      break;
    case Kind::List:
      _payload.list = std::make_unique<List>(*other._payload.list).release();
      break;
    case Kind::Map:
      _payload.map = std::make_unique<JsonMap>(*other._payload.map).release();
      break;
    case Kind::None:
    case Kind::Bool:
    case Kind::Integer:
    case Kind::Double:
      break;
  }
}

JsonValue& JsonValue::operator=(const JsonValue& other) {
  if (this != &other) {
    // Copied first: other may live inside the value this one frees.
    JsonValue copy(other);
    *this = std::move(copy);
  }
  return *this;
}

void JsonValue::Free() noexcept {
  switch (_kind) {
    case Kind::String:
      std::unique_ptr<std::string>{_payload.string};
      break;
    case Kind::List:
      std::unique_ptr<List>{_payload.list};
      break;
    case Kind::Map:
      std::unique_ptr<JsonMap>{_payload.map};
      break;
    case Kind::None:
    case Kind::Bool:
    case Kind::Integer:
    case Kind::Double:
      break;
  }
  _kind = Kind::None;
}

std::optional<bool> JsonValue::AsBool() const noexcept {
  return IsBool() ? std::optional<bool>(_payload.boolean) : std::nullopt;
}

std::optional<std::int64_t> JsonValue::AsInteger() const noexcept {
  return IsInteger() ? std::optional<std::int64_t>(_payload.integer) : std::nullopt;
}

std::optional<double> JsonValue::AsDouble() const noexcept {
  return IsDouble() ? std::optional<double>(_payload.number) : std::nullopt;
}

const JsonValue* JsonValue::Find(std::string_view key) const noexcept {
  const JsonMap* map = AsMap();
  return map != nullptr ? map->Find(key) : nullptr;
}

std::string JsonValue::ToText() const { return detail::JsonWriter::ToText(*this); }

std::string JsonValue::ToJson() const { return detail::JsonWriter::ToJson(*this); }

bool JsonValue::operator==(const JsonValue& other) const {
  if (_kind != other._kind) {
    return false;
  }
  switch (_kind) {
    case Kind::None:
      return true;
    case Kind::Bool:
      return _payload.boolean == other._payload.boolean;
    case Kind::Integer:
      return _payload.integer == other._payload.integer;
    case Kind::Double:
      return _payload.number == other._payload.number;
    case Kind::String:
      return *_payload.string == *other._payload.string;
    case Kind::List:
      return *_payload.list == *other._payload.list;
    case Kind::Map:
      return *_payload.map == *other._payload.map;
  }
  return false;
}

}  // namespace ZelkorUtils
