#include "utils/JsonValue.h"

#include <memory>
#include <utility>

#include "utils/detail/JsonArena.h"
#include "utils/detail/JsonWriter.h"

namespace ZelkorUtils {

namespace {

// Frees a node on the heap, or gives back its reference to the arena it sits in.
template <class Node>
void ReleaseNode(Node* node) noexcept {
  if (detail::JsonArena* arena = node->arena) {
    std::destroy_at(node);
    arena->Release();
  } else {
    std::unique_ptr<Node>{node};
  }
}

}  // namespace

JsonValue::JsonValue(std::string value) : _kind(Kind::String) {
  _string = std::make_unique<StringNode>(StringNode{nullptr, std::move(value)}).release();
}

JsonValue::JsonValue(std::string_view value) : _kind(Kind::String) {
  _string = std::make_unique<StringNode>(StringNode{nullptr, std::string(value)}).release();
}

JsonValue::JsonValue(const char* value) {
  if (value != nullptr) {
    _string = std::make_unique<StringNode>(StringNode{nullptr, value}).release();
    _kind = Kind::String;
  }
}

JsonValue::JsonValue(List value) : _kind(Kind::List) {
  _list = std::make_unique<ListNode>(ListNode{nullptr, std::move(value)}).release();
}

JsonValue::JsonValue(JsonMap value) : _kind(Kind::Map) { ::new (&_map) JsonMap(std::move(value)); }

JsonValue::JsonValue(const JsonValue& other) : _kind(other._kind) {
  // Scalars are copied as they are; what is held is copied deeply onto the heap.
  switch (_kind) {
    case Kind::String:
      _string = std::make_unique<StringNode>(StringNode{nullptr, other._string->text}).release();
      break;
    case Kind::List:
      _list = std::make_unique<ListNode>(ListNode{nullptr, other._list->list}).release();
      break;
    case Kind::Map:
      ::new (&_map) JsonMap(other._map);
      break;
    case Kind::None:
    case Kind::Bool:
    case Kind::Integer:
    case Kind::Double:
      std::memcpy(&_bits, &other._bits, sizeof _bits);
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
      ReleaseNode(_string);
      break;
    case Kind::List:
      ReleaseNode(_list);
      break;
    case Kind::Map:
      _map.~JsonMap();
      break;
    case Kind::None:
    case Kind::Bool:
    case Kind::Integer:
    case Kind::Double:
      break;
  }
  _kind = Kind::None;
  _bits = 0;
}

std::optional<bool> JsonValue::AsBool() const noexcept {
  return IsBool() ? std::optional<bool>(_boolean) : std::nullopt;
}

std::optional<std::int64_t> JsonValue::AsInteger() const noexcept {
  return IsInteger() ? std::optional<std::int64_t>(_integer) : std::nullopt;
}

std::optional<double> JsonValue::AsDouble() const noexcept {
  return IsDouble() ? std::optional<double>(_number) : std::nullopt;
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
      return _boolean == other._boolean;
    case Kind::Integer:
      return _integer == other._integer;
    case Kind::Double:
      return _number == other._number;
    case Kind::String:
      return _string->text == other._string->text;
    case Kind::List:
      return _list->list == other._list->list;
    case Kind::Map:
      return _map == other._map;
  }
  return false;
}

}  // namespace ZelkorUtils
