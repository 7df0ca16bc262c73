// Json::Deserialize on arbitrary bytes. Beyond "no crash, no sanitizer
// report", every decoded value must survive ToJson and read back equal, and
// ToText must work on every value in the tree.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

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
  }
  return 0;
}
