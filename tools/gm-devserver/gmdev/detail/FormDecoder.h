#pragma once

#include "gmdev/Records.h"

#include <string>
#include <string_view>
#include <vector>

namespace gmdev::detail {

/// Decodes application/x-www-form-urlencoded bodies, keeping the field order.
class FormDecoder {
public:
    /// The fields of `body` in order; "+" is a blank, "%XX" a byte, a bad escape is kept as is.
    static std::vector<FormField> Decode(std::string_view body);
    /// Percent-decodes one name or value.
    static std::string DecodeComponent(std::string_view text);
};

} // namespace gmdev::detail
