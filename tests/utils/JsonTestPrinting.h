#pragma once
// Lets GoogleTest print JsonValue as compact JSON in failure messages.

#include <ostream>

#include "utils/JsonValue.h"

namespace ZelkorUtils {

inline void PrintTo(const JsonValue& value, std::ostream* os) { *os << value.ToJson(); }

}  // namespace ZelkorUtils
