#include "utils/Json.h"

#include "utils/detail/JsonReader.h"

namespace ZelkorUtils {

JsonResult Json::Deserialize(std::string_view json, const JsonLimits& limits) {
  return detail::JsonReader(json, limits).Read();
}

}  // namespace ZelkorUtils
