// Json::Deserialize on arbitrary bytes. Beyond "no crash, no sanitizer
// report", every decoded value must survive ToJson and read back equal,
// ToText must work on every value in the tree, and the parts moved out of a
// decoded tree must outlive it.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "utils/Json.h"

namespace {

using ZelkorUtils::JsonMap;
using ZelkorUtils::JsonValue;

// Infinity (from an out-of-range double) is written as null, so such trees do not round-trip.
bool AllFinite(const JsonValue& value) {
  if (const auto number = value.AsDouble()) {
    return std::isfinite(*number);
  }
  if (const JsonValue::List* list = value.AsList()) {
    for (const JsonValue& item : *list) {
      if (!AllFinite(item)) {
        return false;
      }
    }
  }
  if (const JsonMap* map = value.AsMap()) {
    for (const auto& entry : *map) {
      if (!AllFinite(entry.second)) {
        return false;
      }
    }
  }
  return true;
}

// Moves the members or elements of the value out, drops the emptied value and puts the parts back
// together, so every part outlives the tree it was decoded in.
JsonValue Reassembled(JsonValue value) {
  if (JsonValue::List* list = value.AsList()) {
    JsonValue::List parts;
    for (JsonValue& item : *list) parts.push_back(Reassembled(std::move(item)));
    value = JsonValue{};
    return parts;
  }
  if (JsonMap* map = value.AsMap()) {
    std::vector<JsonMap::Entry> parts;
    for (const auto& entry : *map) {
      parts.emplace_back(entry.first, Reassembled(std::move(*map->Find(entry.first))));
    }
    value = JsonValue{};
    return JsonMap::FromEntries(std::move(parts));
  }
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ZelkorUtils::JsonResult result = ZelkorUtils::Json::Deserialize(text);
  if (result.HasError()) {
    if (!result.Value().IsNone() || result.ErrorMessage().empty()) {
      std::abort();
    }
    return 0;
  }
  const JsonValue& value = result.Value();
  (void)value.ToText();
  if (AllFinite(value)) {
    const ZelkorUtils::JsonResult again = ZelkorUtils::Json::Deserialize(value.ToJson());
    if (again.HasError() || !(again.Value() == value)) {
      std::abort();
    }
    JsonValue decoded = std::move(ZelkorUtils::Json::Deserialize(text)).Value();
    if (!(Reassembled(std::move(decoded)) == value)) {
      std::abort();
    }
  }
  return 0;
}
