/*
 * Builds both outcomes: success takes over the given value, failure keeps none and adds the error.
 */
#include "utils/JsonResult.h"

#include <utility>

namespace ZelkorUtils {

JsonResult::JsonResult(JsonValue value) noexcept : _value(std::move(value)) {}

JsonResult JsonResult::Failure(std::string message) {
  JsonResult result{JsonValue{}};
  result._errorMessage = std::move(message);
  result._hasError = true;
  return result;
}

}  // namespace ZelkorUtils
