#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace gmdev::detail {

/// Secret handling: comparisons that do not leak where two texts differ, and random tokens.
class Secrets {
public:
    /// True when `a` equals `b`. Both are hashed first, so the time taken does not
    /// depend on the position of the first difference nor on the expected length.
    static bool ConstantTimeEquals(std::string_view a, std::string_view b);
    /// `byteCount` bytes from the OpenSSL random generator as lower-case hex; empty on failure.
    static std::string RandomHex(std::size_t byteCount);
};

} // namespace gmdev::detail
