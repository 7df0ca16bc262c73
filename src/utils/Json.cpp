/*
 * Gives each text its own JsonReader and returns its result.
 */
#include "utils/Json.h"

#include "utils/detail/JsonReader.h"

namespace ZelkorUtils {

JsonResult Json::Deserialize(std::string_view json) { return detail::JsonReader(json).Read(); }

}  // namespace ZelkorUtils
